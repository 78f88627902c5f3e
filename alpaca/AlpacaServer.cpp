// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/AlpacaServer.h"

#include "alpaca/DiscoveryResponder.h"
#include "alpaca/HttpBinding.h"
#include "alpaca/RequestHandler.h"
#include "core/DriverContext.h"
#include "device/Gate.h"
#include "platform/Runtime.h"

namespace alpaca {

namespace {

// How often clients are checked for having gone away, ms; the release
// itself waits for the client's idle time (ClientRegistry).
constexpr int kIdleClientSweepMs = 5'000;

}  // namespace

AlpacaServer::AlpacaServer(DriverContext& ctx, ServerOptions options, QObject* parent)
    : QObject(parent), ctx_(ctx), options_(std::move(options)), handler_(std::make_unique<RequestHandler>(ctx)),
      http_(std::make_unique<HttpBinding>(*handler_, options_.connectionIdleMs)) {}

AlpacaServer::~AlpacaServer() {
    if (idleClientSweep_ >= 0) ctx_.runtime.stopTimer(idleClientSweep_);
}

bool AlpacaServer::start(QString* error) {
    if (!http_->listen(options_.address, options_.port, error)) return false;
    ctx_.setupPageAddress =
        QStringLiteral("http://%1:%2/setup/v1/focuser/0/setup").arg(options_.address.toString()).arg(http_->port());
    idleClientSweep_ = ctx_.runtime.startTimer(kIdleClientSweepMs, [this] {
        ctx_.gate.admit(Gate::Access::Changes, [this] { handler_->releaseIdleClients(); });
    });
    // While the controller is busy, requests are answered as they arrive.
    clientInput_ = ctx_.gate.addClientInput([this](std::vector<int>& fds) {
        http_->addDescriptors(fds);
        if (discovery_) fds.push_back(discovery_->descriptor());
    });
    if (!options_.discovery) return true;
    discovery_ = std::make_unique<DiscoveryResponder>(options_.address, http_->port());
    QString warning;
    if (!discovery_->start(options_.discoveryPort, &warning)) {
        warnings_ << warning;
        discovery_.reset();
    }
    return true;
}

quint16 AlpacaServer::port() const {
    return http_->port();
}

quint16 AlpacaServer::discoveryPort() const {
    return discovery_ ? discovery_->port() : 0;
}

int AlpacaServer::openConnections() const {
    return http_->openConnections();
}

}  // namespace alpaca
