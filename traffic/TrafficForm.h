// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"
#include "ui/Form.h"

namespace traffic {

// The API traffic window as designed: four trace filters, two buttons and
// the trace text.
class TrafficForm : public ui::Form {
    Q_OBJECT
public:
    TrafficForm();

    ui::CheckBox chkMove;
    ui::CheckBox chkMoving;
    ui::CheckBox chkTemp;
    ui::CheckBox chkOther;
    ui::Button cmdDisable;
    ui::Button cmdClear;
    ui::TextBox txtTraffic;
};

}  // namespace traffic
