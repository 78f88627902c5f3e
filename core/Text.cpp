// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace text {

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> toBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
    if (auto n = toReal(t)) return *n != 0;
    return std::nullopt;
}

std::optional<double> toReal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

qint64 roundHalfEven(double value) {
    return static_cast<qint64>(std::nearbyint(value));
}

std::optional<qint32> toWhole(const QString& text) {
    const auto value = toReal(text);
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

QString padded(qint64 value, int minDigits) {
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(minDigits, '0');
    return value < 0 ? "-" + digits : digits;
}

QString fixed(double value, int minIntDigits, int decimals, bool trailingPoint) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::abs(value) * scale) / scale;
    QString body = QString::number(rounded, 'f', decimals);
    const int point = body.indexOf('.');
    const int intDigits = point < 0 ? body.size() : point;
    if (intDigits < minIntDigits) body.prepend(QString(minIntDigits - intDigits, '0'));
    if (trailingPoint && decimals == 0) body += '.';
    return (value < 0 && rounded != 0) ? "-" + body : body;
}

QString number(double value) {
    if (value == 0) return "0";
    QString t =
        QString::number(value, 'f', std::max(0, 14 - static_cast<int>(std::floor(std::log10(std::abs(value))))));
    if (t.contains('.')) {
        while (t.endsWith('0')) t.chop(1);
        if (t.endsWith('.')) t.chop(1);
    }
    return t;
}

}  // namespace text
