// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "indi/DevicePart.h"

struct DriverContext;

namespace indi {

// The Connection tab of a serial device: the port's device path, the
// system's ports to pick from, a rescan of them, and the fixed speed.
class ConnectionTab : public DevicePart {
public:
    ConnectionTab(DriverContext& ctx, PartHost& host);

    std::vector<Changeable> changeable() override;
    void readSettings() override;

private:
    void setPort(const Incoming& request);
    void choosePort(const Incoming& request);
    void scanPorts(const Incoming& request);
    void usePort(const QString& devicePath, Vector& asked);
    QString portInUse() const;
    bool listPorts();

    DriverContext& ctx_;
    PartHost& host_;
    Vector port_;
    Vector systemPorts_;
    Vector portScan_;
    Vector baudRate_;
};

}  // namespace indi
