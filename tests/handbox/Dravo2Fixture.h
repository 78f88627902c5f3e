// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "handbox/HandBox.h"
#include "setup/SetupDialog.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

// A user-started driver connected to a simulated Dravo2 with a probe; the
// poll timer is stopped and the transcript and messages start empty.
class Dravo2Fixture : public ::testing::Test {
protected:
    Dravo2Fixture() : d(sim::Options{.speed = 10}) { d.startConnected(); }

    frmHandBoxT& hb() { return *d.windows.handBox; }
    setup::SetupForm& setupForm() { return d.windows.setupDialog().form(); }

    TestDriver d;
};
