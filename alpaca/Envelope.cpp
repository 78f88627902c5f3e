// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/Envelope.h"

#include "alpaca/Parameters.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace alpaca {

namespace {

Reply json(const TransactionIds& ids, const std::optional<QJsonValue>& value, int errorNumber, const QString& message) {
    QJsonObject body{{"ClientTransactionID", qint64(ids.client)},
                     {"ServerTransactionID", qint64(ids.server)},
                     {"ErrorNumber", errorNumber},
                     {"ErrorMessage", message}};
    if (value) body.insert("Value", *value);
    return {200, QByteArrayLiteral("application/json"), QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

}  // namespace

TransactionIds transactionIds(const Request& request, TransactionCounter& counter) {
    return {idParameter(request, "ClientTransactionID"), counter.next()};
}

Reply valueReply(const TransactionIds& ids, const std::optional<QJsonValue>& value) {
    return json(ids, value, 0, {});
}

Reply errorReply(const TransactionIds& ids, int errorNumber, const QString& message,
                 const std::optional<QJsonValue>& value) {
    return json(ids, value, errorNumber, message);
}

}  // namespace alpaca
