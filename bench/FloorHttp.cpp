// SPDX-License-Identifier: GPL-3.0-or-later
// floor-http, the floor of the driver's Alpaca server: the least a Qt
// program does to do the same job. A QCoreApplication on the driver's event
// loop with the driver's 10 ms timer and a bare QHttpServer that answers
// every focuser request with the envelope the driver sends. Prints its port
// on standard output once it listens; runs until terminated.

#include "bench/FloorLoop.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <cstdio>

int main(int argc, char** argv) {
    useTheDriversEventLoop();
    QCoreApplication app(argc, argv);
    const TenMsTimer tick;
    QHttpServer server;
    qint64 transactions = 0;
    server.route("/api/v1/focuser/0/<arg>", [&transactions](const QString&, const QHttpServerRequest& request) {
        const QUrlQuery query(request.url());
        const QJsonObject body{{"ClientTransactionID", query.queryItemValue("ClientTransactionID").toLongLong()},
                               {"ServerTransactionID", ++transactions},
                               {"ErrorNumber", 0},
                               {"ErrorMessage", ""},
                               {"Value", 0}};
        return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                   QJsonDocument(body).toJson(QJsonDocument::Compact));
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    if (port == 0) {
        std::fprintf(stderr, "floor-http: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%u\n", unsigned(port));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
