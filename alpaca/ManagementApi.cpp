// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/ManagementApi.h"

#include "alpaca/Identity.h"
#include "core/DriverContext.h"
#include "platform/Profile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSysInfo>
#include <QUuid>

#include <optional>

namespace alpaca {

namespace {

const QString kUniqueIdKey = QStringLiteral("UniqueID");
const QString kAlpacaSubkey = QStringLiteral("Alpaca");
// The device API versions this server speaks.
constexpr int kApiVersion = 1;

QJsonObject description() {
    return {{"ServerName", kServerName},
            {"Manufacturer", kManufacturer},
            {"ManufacturerVersion", kDriverVersion},
            {"Location", QSysInfo::machineHostName()}};
}

}  // namespace

ManagementApi::ManagementApi(DriverContext& ctx) : ctx_(ctx) {}

QString ManagementApi::uniqueId() {
    if (!uniqueId_.isEmpty()) return uniqueId_;
    uniqueId_ = ctx_.readSetting(kUniqueIdKey, kAlpacaSubkey).trimmed();
    if (!QUuid::fromString(uniqueId_).isNull()) return uniqueId_;
    uniqueId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        ctx_.writeSetting(kUniqueIdKey, uniqueId_, kAlpacaSubkey);
    } catch (const ProfileError&) {
        // Kept for this run; the next run makes another.
    }
    return uniqueId_;
}

Reply ManagementApi::call(const Request& request, const QStringList& parts, TransactionCounter& transactions) {
    if (request.method != QLatin1String("GET")) return badRequest("The management API takes GET only");
    const QString path = parts.mid(1).join('/');
    std::optional<QJsonValue> value;
    if (path == QLatin1String("apiversions"))
        value = QJsonArray{kApiVersion};
    else if (path == QLatin1String("v1/description"))
        value = description();
    else if (path == QLatin1String("v1/configureddevices"))
        value = QJsonArray{QJsonObject{
            {"DeviceName", kDeviceName}, {"DeviceType", "Focuser"}, {"DeviceNumber", 0}, {"UniqueID", uniqueId()}}};
    else
        return badRequest("Unknown management member: " + path);
    return valueReply(transactionIds(request, transactions), value);
}

}  // namespace alpaca
