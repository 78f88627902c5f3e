#include "alpaca/SetupPage.h"

#include "alpaca/Identity.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "platform/PortMap.h"
#include "platform/SerialPort.h"

#include <QList>
#include <QPair>

namespace alpaca {

namespace {

QString portText(DriverContext& ctx) {
    const QString stored = settings::read(ctx, setting::ComPort).trimmed();
    if (stored.isEmpty()) return "not chosen yet";
    bool ok = false;
    const int number = stored.toInt(&ok);
    if (!ok) return "\"" + stored + "\" (not a port number)";
    return "COM" + QString::number(number) + " = " + PortMap::resolve(ctx.profile, number);
}

QString temperatureText(const DriverState& s) {
    if (!s.g_bCanTemp || s.g_dTemperature == kNoReading || s.g_dTemperature == kNoSensor)
        return "no reading";
    return text::fixed(s.g_dTemperature, 1, 1) + (s.g_bCentigrade ? " °C" : " °F");
}

QString yesNo(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

QString setupPage(DriverContext& ctx) {
    const DriverState& s = ctx.state;
    const QList<QPair<QString, QString>> rows = {
        {"Device", "Focuser 0: " + kDeviceDescription},
        {"Driver version", kDriverVersion},
        {"Serial port", portText(ctx)},
        {"Port open", yesNo(ctx.serial.connected())},
        {"Linked", yesNo(s.g_bLinked)},
        {"Position", QString::number(s.g_lPosition)},
        {"Temperature", temperatureText(s)},
    };
    QString page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                   kDeviceName.toHtmlEscaped() + "</title></head>\n<body>\n<h1>" +
                   kDeviceName.toHtmlEscaped() + "</h1>\n<p>" + kDriverInfo.toHtmlEscaped() +
                   "</p>\n<table>\n";
    for (const auto& [name, value] : rows)
        page += "<tr><th>" + name.toHtmlEscaped() + "</th><td>" + value.toHtmlEscaped() + "</td></tr>\n";
    page += "</table>\n<p>The settings are changed in the driver's setup dialog.</p>\n</body></html>\n";
    return page;
}

}  // namespace alpaca
