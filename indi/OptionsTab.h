// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Trace.h"
#include "indi/DevicePart.h"

#include <memory>

struct DriverContext;
class Focuser;

namespace indi {

// The Options tab: the debug messages, the settings file, the focuser's type.
class OptionsTab : public DevicePart {
public:
    OptionsTab(DriverContext& ctx, Focuser& focuser, PartHost& host);
    ~OptionsTab() override;
    OptionsTab(const OptionsTab&) = delete;
    OptionsTab& operator=(const OptionsTab&) = delete;

    std::vector<Changeable> changeable() override;
    void refresh() override;
    // Whether a client asked for the start-up trail and traces.
    bool debugging() const;

private:
    void switchDebug(const Incoming& request);
    void configure(const Incoming& request);
    void switchMode(const Incoming& request);
    void saveSettings();
    void loadSettings();
    void restoreDefaults();

    DriverContext& ctx_;
    Focuser& focuser_;
    PartHost& host_;
    // The start-up trail and traces as [DEBUG] messages while DEBUG is on.
    std::unique_ptr<TraceSink> debugLines_;
    Vector debug_;
    Vector config_;
    Vector mode_;
};

}  // namespace indi
