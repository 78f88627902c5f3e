// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/TrafficForm.h"

namespace traffic {

namespace {

const ui::Font kWindowFont{"Courier", 9.75};        // the window's own, used by all but the buttons
const ui::Font kButtonFont{"MS Sans Serif", 8.25};  // the two buttons keep a plain font
constexpr quint32 kTraceBackground = 0x404040;      // dark grey behind the trace

}  // namespace

TrafficForm::TrafficForm()
    : Form("frmShowT", "ASCOM API Traffic", {0, 0, 5310, 5805}),
      chkMove(*this, "chkMove", {120, 120, 1785, 195}, "Move / Halt"),
      chkMoving(*this, "chkMoving", {2160, 120, 2145, 195}, "IsMoving"),
      chkTemp(*this, "chkTemp", {120, 480, 1875, 195}, "Temp Related"),
      chkOther(*this, "chkOther", {2160, 480, 1755, 195}, "Other Calls"),
      cmdDisable(*this, "cmdDisable", {4200, 120, 915, 285}, "Disable"),
      cmdClear(*this, "cmdClear", {4200, 480, 915, 255}, "Clear"),
      txtTraffic(*this, "txtTraffic", {90, 840, 5115, 4845}) {
    setInTaskbar(false);
    for (ui::CheckBox* filter : {&chkMove, &chkMoving, &chkTemp, &chkOther}) filter->setFont(kWindowFont);
    chkMove.setValueQuietly(ui::CheckBox::Checked);
    for (ui::Button* button : {&cmdDisable, &cmdClear}) button->setFont(kButtonFont);
    txtTraffic.setFont(kWindowFont);
    txtTraffic.setMultiLine(true);
    txtTraffic.setReadOnly(true);
    txtTraffic.setBackColor(kTraceBackground);
    txtTraffic.setForeColor(ui::kWhite);
}

}  // namespace traffic
