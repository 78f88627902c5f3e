// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/IndiPeers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <stdexcept>

namespace {

constexpr auto kDefinitionsMs = std::chrono::milliseconds(1000);  // after CONNECT: the focuser's properties
constexpr int kAlpacaMs = 90'000;  // the driver serves Alpaca after its start-up, under valgrind too
constexpr int kAlpacaPollMs = 50;

void require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

QString programOf(IndiPeer peer) {
    const QString dir = QCoreApplication::applicationDirPath();
    switch (peer) {
    case IndiPeer::Driver: return dir + "/../app/indi_varno_dravo";
    case IndiPeer::OtherDriver: return QStringLiteral("indi_simulator_focus");
    case IndiPeer::PipeFloor: return dir + "/floor-indi";
    }
    return {};
}

}  // namespace

ConnectedIndi::ConnectedIndi(IndiPeer peer, const IndiOptions& options) : device_(deviceOf(peer)) {
    program_ =
        std::make_unique<IndiProgram>(IndiProgram::Start{programOf(peer), environment(peer, options), options.wrapper});
    if (peer != IndiPeer::PipeFloor) connect();
}

QByteArray ConnectedIndi::deviceOf(IndiPeer peer) {
    return peer == IndiPeer::OtherDriver ? "Focuser Simulator" : "VARNO DRAVO";
}

QProcessEnvironment ConnectedIndi::environment(IndiPeer peer, const IndiOptions& options) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (peer != IndiPeer::Driver) return env;
    const QString settings = files_.filePath("settings.ini");
    QFile file(settings);
    require(file.open(QIODevice::WriteOnly), "cannot write the settings file");
    file.write("RegVer=6.0.0\nAbsolute=True\nPosition=0\n");
    env.insert("VARNO_DRAVO_OPTIONS",
               "--simulate --headless --alpaca-port 0 --settings '" + settings + "' " + options.driverOptions);
    return env;
}

void ConnectedIndi::connect() {
    program_->send("<getProperties version='1.7'/>\n");
    program_->waitFor(element("defSwitchVector", "CONNECTION"));
    sendTo("newSwitchVector", "CONNECTION", "<oneSwitch name='CONNECT'>On</oneSwitch>");
    program_->waitFor(element("setSwitchVector", "CONNECTION", "Ok"));
    // The focuser's properties are defined once it is connected.
    program_->waitFor(element("defNumberVector", "ABS_FOCUS_POSITION"));
    program_->takeFor(kDefinitionsMs);
}

void ConnectedIndi::sendTo(const QByteArray& tag, const QByteArray& name, const QByteArray& body) {
    program_->send("<" + tag + " device='" + device_ + "' name='" + name + "'>" + body + "</" + tag + ">\n");
}

indi_stream::Element ConnectedIndi::read() {
    program_->takeUnread();
    program_->send("<getProperties version='1.7' device='" + device_ + "' name='ABS_FOCUS_POSITION'/>\n");
    return program_->waitFor(element("defNumberVector", "ABS_FOCUS_POSITION"));
}

void ConnectedIndi::startMove(int target) {
    sendTo("newNumberVector", "ABS_FOCUS_POSITION",
           "<oneNumber name='FOCUS_ABSOLUTE_POSITION'>" + QByteArray::number(target) + "</oneNumber>");
    program_->waitFor(element("setNumberVector", "ABS_FOCUS_POSITION", "Busy"));
}

void ConnectedIndi::abortMove() {
    sendTo("newSwitchVector", "FOCUS_ABORT_MOTION", "<oneSwitch name='ABORT'>On</oneSwitch>");
    program_->waitFor(element("setSwitchVector", "FOCUS_ABORT_MOTION", "Ok"));
}

quint16 ConnectedIndi::alpacaPort() {
    static const QRegularExpression serving("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/");
    const QDeadlineTimer deadline(kAlpacaMs);
    for (;;) {
        const QRegularExpressionMatch match = serving.match(program_->errorOutput());
        if (match.hasMatch()) return quint16(match.captured(1).toUInt());
        require(!deadline.hasExpired(), "the driver serves no Alpaca");
        QThread::msleep(kAlpacaPollMs);
    }
}
