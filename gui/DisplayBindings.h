// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/ControlBinding.h"

class QLabel;

namespace gui {

// Labels and pictures: shown, not edited. A click on one (mouse button
// pressed and released over it) is the control's click; the pointer turns
// into a hand over one that has click handling.
class ClickableBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;

protected:
    QLabel* label() const;
    void applyFrame();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false;
};

class LabelBinding : public ClickableBinding {
public:
    LabelBinding(ui::Label& label, QWidget& view);

private:
    void applyKind() override;
    QFont fitted(const QFont& font) const override;
};

// The image (a Qt resource or a file) is stretched to the place; a
// picture whose image does not load shows its background only.
class PictureBinding : public ClickableBinding {
public:
    PictureBinding(ui::Picture& picture, QWidget& view);

private:
    void applyKind() override;
};

}  // namespace gui
