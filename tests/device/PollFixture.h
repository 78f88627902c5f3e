// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/PollCycle.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"
#include "traffic/TrafficWindow.h"

#include <gtest/gtest.h>

// A user-started driver connected to a plain simulated controller with a
// probe. Its poll timer is stopped, so a test runs ticks one at a time, or
// starts the timer and lets virtual time pass; the traffic window is open
// to catch traces.
class PollFixture : public ::testing::Test {
protected:
    explicit PollFixture(sim::Options options = {.model = sim::Model::Plain, .speed = 10}) : d(options) {
        d.startConnected();
    }

    frmHandBoxT& hb() { return *d.windows.handBox; }
    QString trace() { return d.windows.trafficWindow()->txtTraffic.text(); }

    // One tick, with the timer stopped again afterwards.
    void tick() {
        PollTimerTick(d.ctx);
        hb().timer.setEnabled(false);
    }
    // Ticks up to and including the next one that reads the temperature
    // (or probes for a sensor) and the position.
    void slowPollTick() {
        do tick();
        while (d.s.g_iPollCount != 0);
    }
    void untilIdle() {
        while (d.controller.moving()) d.runtime.run(10);
    }
    // Both ends agree on where the focuser is, and it is at rest.
    void placeAt(qint32 position) {
        untilIdle();
        d.controller.setPosition(position);
        d.s.g_lPosition = position;
    }

    static QStringList moveCommands(const QStringList& transcript) { return TestDriver::moveCommands(transcript); }

    TestDriver d;
};
