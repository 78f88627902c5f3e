// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JSON envelope of every answered Alpaca call: the value (when the call
// returns one), both transaction IDs and the error number and message.

#include "alpaca/Request.h"

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace alpaca {

struct TransactionIds {
    quint32 client = 0;
    quint32 server = 0;
};

// Numbers the server's answers, from 1, across all clients and APIs.
class TransactionCounter {
public:
    quint32 next() { return ++last_; }

private:
    quint32 last_ = 0;
};

// The client's ClientTransactionID and the next server number.
TransactionIds transactionIds(const Request& request, TransactionCounter& counter);

Reply valueReply(const TransactionIds& ids, const std::optional<QJsonValue>& value);
// An error; a value beside it is for clients that read it anyway (a
// property that still has one), and Alpaca clients ignore it.
Reply errorReply(const TransactionIds& ids, int errorNumber, const QString& message,
                 const std::optional<QJsonValue>& value = std::nullopt);

}  // namespace alpaca
