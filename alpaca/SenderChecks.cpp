// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/SenderChecks.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

namespace alpaca {

bool namesThisComputer(const QString& host) {
    if (host.isEmpty()) return true;
    const QString name = QUrl(QStringLiteral("http://") + host).host();
    if (!QHostAddress(name).isNull()) return true;
    const QString own = QHostInfo::localHostName();
    const QString domain = QHostInfo::localDomainName();
    for (const QString& allowed : {QStringLiteral("localhost"), own, own + QStringLiteral(".local"),
                                   domain.isEmpty() ? own : own + u'.' + domain})
        if (name.compare(allowed, Qt::CaseInsensitive) == 0) return true;
    return name.endsWith(QStringLiteral(".localhost"), Qt::CaseInsensitive);
}

bool fromOwnPage(const Request::Sender& sender) {
    const QString page = !sender.origin.isEmpty() ? sender.origin : sender.referer;
    if (page.isEmpty()) return true;
    const QUrl from(page);
    const QUrl own(QStringLiteral("http://") + sender.host);
    return !sender.host.isEmpty() && from.scheme() == QLatin1String("http") &&
           from.host().compare(own.host(), Qt::CaseInsensitive) == 0 && from.port(80) == own.port(80);
}

}  // namespace alpaca
