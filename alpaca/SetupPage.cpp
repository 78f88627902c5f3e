// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/SetupPage.h"

#include "alpaca/Identity.h"
#include "alpaca/PageLook.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "platform/SerialPort.h"

#include <QList>
#include <QPair>

#include <algorithm>

namespace alpaca {

namespace {

QString portText(DriverContext& ctx) {
    const QString stored = settings::read(ctx, setting::ComPort).trimmed();
    if (stored.isEmpty()) return "not chosen yet";
    bool ok = false;
    const int number = stored.toInt(&ok);
    if (!ok) return "\"" + stored + "\" (not a port number)";
    // The port's own answer: under a simulator it is the simulator's terminal.
    return "COM" + QString::number(number) + " = " + ctx.serial.deviceFor(number);
}

QString temperatureText(const DriverState& s) {
    if (!s.g_bCanTemp || s.g_dTemperature == kNoReading || s.g_dTemperature == kNoSensor) return "no reading";
    return text::fixed(s.g_dTemperature, 1, 1) + (s.g_bCentigrade ? " °C" : " °F");
}

QString yesNo(bool value) {
    return value ? "yes" : "no";
}

const QString kFormAddress = QStringLiteral("/setup/v1/focuser/0/setup");

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString attributes(const SetupField& field) {
    QString a = " name=\"" + escaped(field.name) + "\" id=\"" + escaped(field.name) + "\"";
    if (!field.enabled) a += " disabled";
    return a;
}

// A drop-down shows its entry cut to its own width: a choice with longer
// entries than this (the serial devices' paths) is listed in full, one
// option a line, each wrapping on a narrow screen.
constexpr int kDropDownChars = 16;

bool listedInFull(const SetupField& field) {
    return std::any_of(field.choices.begin(), field.choices.end(),
                       [](const QString& choice) { return choice.size() > kDropDownChars; });
}

// Posts as the drop-down does: the field's name with the chosen index.
QString optionList(const SetupField& field) {
    QString html = "<span class=\"choices\" role=\"radiogroup\" id=\"" + escaped(field.name) + "\">";
    for (int i = 0; i < field.choices.size(); ++i)
        html += "<label><input type=\"radio\" name=\"" + escaped(field.name) + "\" value=\"" + QString::number(i) +
                "\"" + (field.value == QString::number(i) ? " checked" : "") + (field.enabled ? "" : " disabled") +
                "> " + escaped(field.choices[i]) + "</label>";
    return html + "</span>";
}

QString control(const SetupField& field) {
    switch (field.kind) {
    case SetupField::Kind::Text:
        return "<input type=\"text\"" + attributes(field) + " value=\"" + escaped(field.value) + "\">";
    case SetupField::Kind::Check:
        return "<input type=\"checkbox\"" + attributes(field) + " value=\"1\"" +
               (field.value.isEmpty() ? "" : " checked") + ">";
    case SetupField::Kind::Hidden: break;
    case SetupField::Kind::Choice: {
        if (listedInFull(field)) return optionList(field);
        QString html = "<select" + attributes(field) + ">";
        for (int i = 0; i < field.choices.size(); ++i)
            html += "<option value=\"" + QString::number(i) + "\"" +
                    (field.value == QString::number(i) ? " selected" : "") + ">" + escaped(field.choices[i]) +
                    "</option>";
        return html + "</select>";
    }
    }
    return {};
}

QString formHtml(const SetupSheet& sheet) {
    QString html = "<h2>Setup</h2>\n";
    if (!sheet.notice.isEmpty())
        html += "<p class=\"notice\">" + escaped(sheet.notice) + "</p>\n";
    else if (sheet.applied)
        html += "<p class=\"notice\">The settings were applied.</p>\n";
    // The answer comes once the settings are applied, which waits for a
    // move under way to end: the page says so meanwhile.
    html += "<form method=\"post\" action=\"" + kFormAddress +
            "\" onsubmit=\"document.getElementById('applying').hidden=false\">\n";
    // One field after the other, each message under its own field: on a
    // phone no column runs off the screen.
    for (const SetupField& field : sheet.fields) {
        if (field.kind == SetupField::Kind::Hidden) {
            html +=
                "<input type=\"hidden\" name=\"" + escaped(field.name) + "\" value=\"" + escaped(field.value) + "\">\n";
            continue;
        }
        html += "<div class=\"field\"><label for=\"" + escaped(field.name) + "\">" + escaped(field.label) +
                "</label> " + control(field);
        for (const QString& message : field.messages) html += "<span class=\"message\">" + escaped(message) + "</span>";
        html += "</div>\n";
    }
    // Reset Position forgets where the focuser is: it asks first, on the
    // page, and only its Yes posts.
    html +=
        "<p><button type=\"submit\" name=\"cmdOK\" value=\"1\">OK</button> "
        "<button type=\"button\" id=\"askReset\" "
        "onclick=\"document.getElementById('confirmReset').hidden=false\">Reset Position</button></p>\n"
        "<p class=\"notice\" id=\"confirmReset\" hidden>Reset Position sets the position to half the Maximum "
        "Position (0 for a relative focuser), in the driver and in the controller, and applies the values "
        "above. Reset the position? "
        "<button type=\"submit\" name=\"cmdResetPos\" value=\"1\">Yes, reset it</button> "
        "<button type=\"button\" onclick=\"this.parentElement.hidden=true\">No</button></p>\n"
        "<p class=\"notice\" id=\"applying\" hidden>Applying the settings; while the focuser moves, "
        "they wait until it has stopped.</p>\n"
        "</form>\n";
    return html;
}

// Readable on a phone, by day and at night, and needing nothing from
// elsewhere: no box is wider than the screen (a long device path wraps).
const QString kStyle = QStringLiteral(
    "body{font-family:sans-serif;margin:1em;max-width:40em;overflow-wrap:break-word}"
    "th{text-align:left;padding-right:1em}td,th{padding:.2em}td{overflow-wrap:anywhere}"
    ".field{margin:.5em 0}.field>label{display:inline-block;min-width:12em;margin-right:.5em}"
    ".choices{display:block}.choices label{display:block;padding:.3em 0;overflow-wrap:anywhere}"
    ".message{display:block;color:var(--alert)}.notice{font-weight:bold}"
    "input,select,button{font-size:1em;max-width:100%;box-sizing:border-box}"
    ":root[data-look=night] :is(input,select,button){background:var(--field);color:var(--text);"
    "border:1px solid var(--edge)}:root[data-look=night] :disabled{opacity:.55}");
constexpr int kStatusRefreshS = 5;

QString statusTable(DriverContext& ctx) {
    const DriverState& s = ctx.state;
    const QList<QPair<QString, QString>> rows = {
        {"Device", "Focuser 0: " + kDeviceDescription},
        {"Driver version", kDriverVersion},
        {"Serial port", portText(ctx)},
        {"Port open", yesNo(ctx.serial.connected())},
        {"Linked", yesNo(s.g_bLinked)},
        {"Clients linked", QString::number(ctx.linkedClients)},
        {"Position", QString::number(s.g_lPosition)},
        {"Temperature", temperatureText(s)},
    };
    QString table = "<table>\n";
    for (const auto& [name, value] : rows)
        table += "<tr><th>" + name.toHtmlEscaped() + "</th><td>" + value.toHtmlEscaped() + "</td></tr>\n";
    return table + "</table>\n";
}

QString pageHead(const QString& extra = {}) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">" +
           extra + "<title>" + kDeviceName.toHtmlEscaped() + "</title><style>" + QString::fromUtf8(lookStyle()) +
           kStyle + "</style><script>" + QString::fromUtf8(lookScript()) +
           "</script></head>\n<body>\n<button type=\"button\" id=\"look\">Night look</button>\n<h1>" +
           kDeviceName.toHtmlEscaped() + "</h1>\n<p>" + kDriverInfo.toHtmlEscaped() + "</p>\n";
}

}  // namespace

QString statusPage(DriverContext& ctx, const QList<QPair<QString, QString>>& links) {
    QString linked = "<p><a href=\"" + kFormAddress + "\">Setup</a>";
    for (const auto& [address, title] : links)
        linked += " · <a href=\"" + address.toHtmlEscaped() + "\">" + title.toHtmlEscaped() + "</a>";
    return pageHead("<meta http-equiv=\"refresh\" content=\"" + QString::number(kStatusRefreshS) + "\">") +
           statusTable(ctx) + linked + "</p>\n</body></html>\n";
}

QString redirectPage(const QString& address) {
    return "<!DOCTYPE html>\n<html><head><meta http-equiv=\"refresh\" content=\"0; url=" + address.toHtmlEscaped() +
           "\"></head><body><a href=\"" + address.toHtmlEscaped() + "\">" + address.toHtmlEscaped() +
           "</a></body></html>\n";
}

QString setupPage(DriverContext& ctx, const std::optional<SetupSheet>& sheet) {
    QString page = pageHead() + statusTable(ctx);
    if (sheet) page += formHtml(*sheet);
    page += "</body></html>\n";
    return page;
}

}  // namespace alpaca
