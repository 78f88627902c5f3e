// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "support/PollingClient.h"
#include "support/TestDriver.h"
#include "traffic/TrafficWindow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// A driver with its poll loop running, on a plain simulated controller
// with a probe, and one client linked through its Focuser object. The
// traffic window is open to catch traces.
class ClientFixture : public ::testing::Test {
protected:
    explicit ClientFixture(bool standalone = true, sim::Options options = {.model = sim::Model::Plain, .speed = 10})
        : d(options) {
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Position", "0");
        d.start(standalone);
        hb().cmdTraffic.click();
        client = std::make_unique<Focuser>(d.ctx);
        client->setLink(true);
        d.runtime.clearMessages();
        d.takeTranscript();
    }

    frmHandBoxT& hb() { return *d.windows.handBox; }
    frmShowT& traffic() { return *d.windows.trafficWindow(); }
    QString trace() { return traffic().txtTraffic.text(); }
    Focuser& f() { return *client; }

    static QStringList moveCommands(const QStringList& transcript) {
        return transcript.filter(QRegularExpression("^:F"));
    }
    // Lets the poll loop run until the client's move has ended.
    void untilStill() {
        for (int i = 0; i < 10000 && f().IsMoving(); ++i) d.run(10);
        while (d.controller.moving()) d.run(10);
    }

    TestDriver d;
    std::unique_ptr<Focuser> client;
};

inline bool operator==(const DriverError& a, const DriverError& b) {
    return a.number == b.number && a.description == b.description;
}

inline void PrintTo(const DriverError& e, std::ostream* os) {
    *os << "0x" << std::hex << e.number << std::dec << " \"" << e.description.toStdString() << '"';
}

// The error a call threw; nothing when it threw none.
inline std::optional<DriverError> thrown(const std::function<void()>& call) {
    try {
        call();
    } catch (const DriverError& e) {
        return e;
    }
    return std::nullopt;
}

inline const QString kNotImplemented = " is not implemented by this telescope driver object.";
