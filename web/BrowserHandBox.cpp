// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/BrowserHandBox.h"

#include "alpaca/RequestHandler.h"
#include "core/DriverContext.h"
#include "device/Gate.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "web/HandBoxPage.h"
#include "web/PageHub.h"
#include "web/PageSocketServer.h"

#include <QFile>

namespace web {

namespace {

const QString kArea = QStringLiteral("handbox");

}  // namespace

BrowserHandBox::BrowserHandBox(DriverContext& ctx, PageHub& hub, alpaca::RequestHandler& http, quint16 httpPort)
    : ctx_(ctx), hub_(hub), http_(http), sockets_(std::make_unique<PageSocketServer>(hub, httpPort)) {
    http_.addPages(
        kArea, Gate::Access::Reads, [this](const alpaca::Request& request) { return answer(request); },
        QStringLiteral("Hand box"));
}

BrowserHandBox::~BrowserHandBox() {
    http_.removePages(kArea);
}

bool BrowserHandBox::start(const QHostAddress& address, quint16 port, QString* error) {
    if (!sockets_->listen(address, port, error)) return false;
    // While the controller is busy, page input is taken as it arrives, and
    // the pages hear of the driver's status at each wait for it (a read):
    // a connection attempt waits from its first command on.
    clientInput_ = ctx_.gate.addClientInput([this](std::vector<int>& fds) {
        hub_.checkStatus();
        sockets_->addDescriptors(fds);
    });
    return true;
}

quint16 BrowserHandBox::socketPort() const {
    return sockets_->port();
}

// /handbox, its own files beside it, and /handbox/picture/<form>/<control>
// for the pictures of the forms followed: never a file or resource named
// by the request.
alpaca::Reply BrowserHandBox::answer(const alpaca::Request& request) const {
    if (request.method != QLatin1String("GET")) return alpaca::badRequest("The hand box page takes GET only");
    const QStringList parts = request.path.split('/', Qt::SkipEmptyParts);
    if (parts.size() == 1) return alpaca::htmlPage(handBoxPage(sockets_->port()));
    if (parts.size() == 2) {
        const std::optional<PageFile> file = handBoxPageFile(parts[1]);
        if (!file) return alpaca::notFound("No such page: " + request.path);
        return {200, file->contentType, file->body};
    }
    if (parts.size() != 4 || parts[1] != QLatin1String("picture"))
        return alpaca::notFound("No such page: " + request.path);
    const ui::Form* form = hub_.form(parts[2]);
    const auto* picture = form ? qobject_cast<const ui::Picture*>(form->control(parts[3])) : nullptr;
    QFile image(picture ? picture->image() : QString());
    if (!picture || !image.open(QIODevice::ReadOnly)) return alpaca::notFound("No such picture: " + request.path);
    return {200, "image/png", image.readAll()};
}

}  // namespace web
