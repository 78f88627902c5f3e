#include "bench/BareAlpacaServer.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

BareAlpacaServer::BareAlpacaServer() {
    std::future<quint16> port = listening_.get_future();
    start();
    port_ = port.get();
}

BareAlpacaServer::~BareAlpacaServer() {
    quit();
    wait();
}

// The server lives and dies on this thread, so its sockets do too.
void BareAlpacaServer::run() {
    QHttpServer server;
    qint64 transactions = 0;
    server.route("/api/v1/focuser/0/position", [&transactions](const QHttpServerRequest& request) {
        const QUrlQuery query(request.url());
        const QJsonObject body{{"ClientTransactionID", query.queryItemValue("ClientTransactionID").toLongLong()},
                               {"ServerTransactionID", ++transactions},
                               {"ErrorNumber", 0},
                               {"ErrorMessage", ""},
                               {"Value", 0}};
        return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                   QJsonDocument(body).toJson(QJsonDocument::Compact));
    });
    listening_.set_value(server.listen(QHostAddress::LocalHost, 0));
    exec();
}
