// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/Parameters.h"

#include <QUrlQuery>

namespace alpaca {

namespace {

bool isGet(const Request& request) {
    return request.method == QLatin1String("GET");
}

const Parameters& source(const Request& request) {
    return isGet(request) ? request.query : request.form;
}

std::optional<QString> find(const Parameters& pairs, const QString& name, Qt::CaseSensitivity cs) {
    for (const auto& [key, value] : pairs)
        if (key.compare(name, cs) == 0) return value;
    return std::nullopt;
}

BadRequest malformed(const QString& name, const QString& value, const QString& expected) {
    return {"Parameter " + name + " is \"" + value + "\", not " + expected};
}

}  // namespace

Parameters parseUrlEncoded(const QByteArray& text) {
    QByteArray spaced = text;
    spaced.replace('+', ' ');
    Parameters pairs;
    for (const auto& [key, value] : QUrlQuery(QString::fromUtf8(spaced)).queryItems(QUrl::FullyDecoded))
        pairs.append({key, value});
    return pairs;
}

std::optional<QString> parameter(const Request& request, const QString& name) {
    return find(source(request), name, isGet(request) ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

std::optional<bool> parseBool(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

std::optional<qint32> parseInt32(const QString& text) {
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<quint32> parseUInt32(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    const quint32 value = trimmed.toUInt(&ok);
    if (!ok || trimmed.startsWith('+')) return std::nullopt;
    return value;
}

quint32 idParameter(const Request& request, const QString& name) {
    const std::optional<QString> text = parameter(request, name);
    return text ? parseUInt32(*text).value_or(0) : 0;
}

QString requireParameter(const Request& request, const QString& name) {
    if (std::optional<QString> value = parameter(request, name)) return *value;
    if (find(source(request), name, Qt::CaseInsensitive))
        throw BadRequest{"Parameter " + name + " must be spelled " + name + " in a PUT form"};
    throw BadRequest{"Parameter " + name + " is missing"};
}

bool requireBool(const Request& request, const QString& name) {
    const QString text = requireParameter(request, name);
    if (std::optional<bool> value = parseBool(text)) return *value;
    throw malformed(name, text, "True or False");
}

qint32 requireInt32(const Request& request, const QString& name) {
    const QString text = requireParameter(request, name);
    if (std::optional<qint32> value = parseInt32(text)) return *value;
    throw malformed(name, text, "a 32-bit whole number");
}

}  // namespace alpaca
