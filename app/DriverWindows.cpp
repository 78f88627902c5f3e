#include "app/DriverWindows.h"

#include "app/Startup.h"
#include "core/DriverContext.h"

namespace {

constexpr int kTrafficTextOffset = 1425;  // twips above and around the trace box

}  // namespace

DriverWindows::DriverWindows(DriverContext& ctx) : ctx_(ctx), setup_(ctx) {}

DriverWindows::~DriverWindows() {
    ctx_.deviceView = nullptr;
    ctx_.traceSink = nullptr;
}

frmHandBoxT& DriverWindows::createHandBox() {
    handBox = std::make_unique<frmHandBoxT>(ctx_, setup_, *this);
    ctx_.deviceView = handBox.get();
    return *handBox;
}

void DriverWindows::showTrafficWindow() {
    if (!traffic_) {
        traffic_ = std::make_unique<frmShowT>(ctx_.runtime);
        traffic_->onClosed = [this] { closeTrafficWindow(); };
        ctx_.traceSink = traffic_.get();
        ctx_.formCreated(*traffic_);
        traffic_->setTextOffset(kTrafficTextOffset);
    }
    traffic_->setVisible(true);
}

void DriverWindows::closeTrafficWindow() {
    ctx_.traceSink = nullptr;
    traffic_.reset();
}

void DriverWindows::shutDownDriver() {
    ShutdownDriver(ctx_, *this);
}
