// The floor of the driver's Alpaca latency: a bare QHttpServer on a
// QCoreApplication that answers every focuser request with the envelope
// the driver sends, and does nothing else. Prints its port on standard
// output; runs until terminated.

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
        std::fprintf(stderr, "alpaca_floor: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%u\n", unsigned(port));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
