#pragma once

#include <QThread>

#include <future>

// A bare QHttpServer on its own thread and event loop, answering
// GET /api/v1/focuser/0/position with the Alpaca envelope the driver sends:
// what the HTTP layer costs without any driver behind it.
class BareAlpacaServer : public QThread {
public:
    BareAlpacaServer();
    ~BareAlpacaServer() override;

    // The port on 127.0.0.1 the system picked; 0 when it could not listen.
    quint16 port() const { return port_; }

protected:
    void run() override;

private:
    std::promise<quint16> listening_;
    quint16 port_ = 0;
};
