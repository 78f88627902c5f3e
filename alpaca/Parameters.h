// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the parameters of an Alpaca request. A GET's come from the query
// and match in any case; a PUT's come from the form body and match only as
// the API spells them. Values parse into std::optional; a mandatory one that
// is missing or does not parse is a BadRequest, answered with HTTP 400.

#include "alpaca/Request.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace alpaca {

// The pairs of an application/x-www-form-urlencoded text ('+' is a blank).
Parameters parseUrlEncoded(const QByteArray& text);

std::optional<QString> parameter(const Request& request, const QString& name);

// "True" or "False" in any case.
std::optional<bool> parseBool(const QString& text);
std::optional<qint32> parseInt32(const QString& text);
// A non-negative 32-bit number, as client and transaction IDs are.
std::optional<quint32> parseUInt32(const QString& text);
// The named ID of the request; 0 when it is absent or not such a number.
quint32 idParameter(const Request& request, const QString& name);

// A request the handling cannot take; the reason goes back as HTTP 400.
struct BadRequest {
    QString reason;
};

QString requireParameter(const Request& request, const QString& name);
bool requireBool(const Request& request, const QString& name);
qint32 requireInt32(const Request& request, const QString& name);

}  // namespace alpaca
