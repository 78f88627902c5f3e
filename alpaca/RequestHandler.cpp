// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/RequestHandler.h"

#include "alpaca/SenderChecks.h"
#include "alpaca/SetupPage.h"
#include "core/DriverContext.h"
#include "core/SetupAccess.h"
#include "device/Gate.h"

#include <optional>

namespace alpaca {

RequestHandler::RequestHandler(DriverContext& ctx)
    : ctx_(ctx), clients_(ctx), focuser_(ctx, clients_), management_(ctx) {}

namespace {

bool isSetup(const Request& request, const QStringList& parts) {
    if (parts.value(0) == QLatin1String("setup")) return true;
    if (parts.size() != 5 || parts[4] != QLatin1String("action")) return false;
    for (const auto& [key, value] : request.form)
        if (key == QLatin1String("Action"))
            return value.compare(QLatin1String("SetupDialog"), Qt::CaseInsensitive) == 0;
    return false;
}

// The status page, and the address that leads to it, show only what is
// known. The setup form is filled into the dialog itself, so it is not one.
bool showsStateOnly(const QStringList& parts) {
    return parts.isEmpty() || parts == QStringList{"setup"};
}

// The management API only reads; so does the status page. The focuser
// members say what they need (a read, a change, a halt). A setup (the
// page's submission, a client's SetupDialog) waits for the motor to be at
// rest.
Gate::Access access(const Request& request, const QStringList& parts) {
    const bool get = request.method == QLatin1String("GET");
    if (!get && isSetup(request, parts)) return Gate::Access::AtRest;
    if (get && (parts.value(0) == QLatin1String("management") || showsStateOnly(parts))) return Gate::Access::Reads;
    if (parts.size() == 5 && parts[0] == QLatin1String("api")) return FocuserApi::access(request.method, parts[4]);
    return Gate::Access::Changes;
}

}  // namespace

void RequestHandler::serve(const Request& request, const Send& send) {
    const QStringList parts = request.path.split('/', Qt::SkipEmptyParts);
    const auto page = pages_.find(parts.value(0));
    const Gate::Access needs = page != pages_.end() ? page->second.access : access(request, parts);
    ctx_.gate.admit(needs, [this, request, send] {
        const Reply reply = route(request, send);
        if (!reply.isLater()) send(reply);
    });
}

void RequestHandler::addPages(const QString& area, Gate::Access access, PageAnswer answer, const QString& title) {
    pages_[area] = {access, std::move(answer), title};
}

void RequestHandler::removePages(const QString& area) {
    pages_.erase(area);
}

Reply RequestHandler::handle(const Request& request) {
    Reply reply = Reply::later();
    serve(request, [&reply](const Reply& answer) { reply = answer; });
    return reply;
}

Reply RequestHandler::route(const Request& request, const Send& later) {
    if (!namesThisComputer(request.sender.host))
        return forbidden("This driver answers requests for this computer only, not for " + request.sender.host);
    const QStringList parts = request.path.split('/', Qt::SkipEmptyParts);
    const QString area = parts.value(0);
    if (area == QLatin1String("api")) return device(request, parts, later);
    if (area == QLatin1String("management")) return management_.call(request, parts, transactions_);
    if (area == QLatin1String("setup")) return setup(request, parts);
    if (const auto page = pages_.find(area); page != pages_.end()) return page->second.answer(request);
    if (parts.isEmpty()) return htmlPage(redirectPage(QStringLiteral("/setup")));
    return notFound("No such page: " + request.path);
}

Reply RequestHandler::device(const Request& request, const QStringList& parts, const Send& later) {
    if (parts.size() != 5) return badRequest("A device API path is /api/v1/<device type>/<device number>/<member>");
    if (parts[1] != QLatin1String("v1")) return badRequest("Unsupported device API version: " + parts[1]);
    if (parts[2] != QLatin1String("focuser")) return badRequest("Unknown device type: " + parts[2]);
    if (parts[3] != QLatin1String("0")) return badRequest("Unknown focuser device number: " + parts[3]);
    return focuser_.call(request, parts[4], transactions_, later);
}

// /setup is the status page, which refreshes itself; the dialog's form has
// an address of its own, where nothing refreshes under a person's typing.
Reply RequestHandler::setup(const Request& request, const QStringList& parts) {
    if (parts == QStringList{"setup"}) {
        if (request.method != QLatin1String("GET")) return badRequest("The status page takes GET only");
        QList<QPair<QString, QString>> links;
        for (const auto& [area, page] : pages_)
            if (!page.title.isEmpty()) links.append({'/' + area, page.title});
        return htmlPage(statusPage(ctx_, links));
    }
    if (parts != QStringList{"setup", "v1", "focuser", "0", "setup"}) return notFound("No such page: " + request.path);
    SetupAccess* access = ctx_.setupAccess;
    if (request.method == QLatin1String("GET"))
        return htmlPage(setupPage(ctx_, access ? std::optional(access->webSetup()) : std::nullopt));
    if (request.method != QLatin1String("POST")) return badRequest("The setup page takes GET and POST only");
    if (!fromOwnPage(request.sender))
        return forbidden("The settings are changed only from the driver's own setup page");
    if (!access) return badRequest("The setup dialog is not available");
    QHash<QString, QString> posted;
    for (const auto& [name, value] : request.form) posted.insert(name, value);
    const bool reset = posted.contains(QStringLiteral("cmdResetPos"));
    return htmlPage(setupPage(ctx_, access->submitWebSetup(posted, reset)));
}

}  // namespace alpaca
