// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"
#include "ui/Form.h"

#include <QJsonObject>
#include <QString>

// The window models as the browser page draws them: every control with
// what it shows (kind, caption, value, enabled, visible, colours, font,
// place in twips). Kept generic over the kinds, so a control added to a
// window reaches the page without page code of its own.
namespace web {

// Empty for a control the page does not draw (a timer).
QJsonObject controlState(const ui::Control& control);
// The form's own properties, its areas and all its drawn controls.
QJsonObject formState(const ui::Form& form);
// Where the page fetches a picture control's image.
QString pictureAddress(const ui::Form& form, const ui::Control& control);

}  // namespace web
