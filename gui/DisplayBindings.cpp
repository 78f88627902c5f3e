// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/DisplayBindings.h"

#include "gui/Appearance.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

namespace gui {

QLabel* ClickableBinding::label() const {
    return static_cast<QLabel*>(widget());
}

void ClickableBinding::applyFrame() {
    const ui::Control* control = model<ui::Control>();
    label()->setFrameStyle(control->bordered() ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    // A transparent control shows the form's background through it.
    label()->setAutoFillBackground(!control->transparent());
    setPaletteIfChanged(*label(),
                        controlPalette(label()->parentWidget()->palette(), control->backColor(), control->foreColor()));
}

bool ClickableBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget()) return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (model<ui::Control>() && model<ui::Control>()->onClick)
            label()->setCursor(Qt::PointingHandCursor);
        else
            label()->unsetCursor();
        break;
    case QEvent::MouseButtonPress: pressed_ = true; break;
    case QEvent::MouseButtonRelease: {
        const bool over = label()->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (pressed_ && over) {
            pressed_ = false;
            callModel([this] { model<ui::Control>()->click(); });
            return true;
        }
        pressed_ = false;
        break;
    }
    default: break;
    }
    return false;
}

LabelBinding::LabelBinding(ui::Label& label, QWidget& view) : ClickableBinding(label, view) {
    auto* widget = new QLabel;
    widget->setTextFormat(Qt::PlainText);
    widget->setWordWrap(true);
    widget->installEventFilter(this);
    adopt(widget);
}

void LabelBinding::applyKind() {
    const auto* control = model<ui::Label>();
    if (label()->text() != control->caption()) label()->setText(control->caption());
    label()->setAlignment(horizontalAlignment(control->alignment()) | Qt::AlignTop);
    applyFrame();
}

// The stand-in for a designed font may need a pixel more than the box the
// design gave its caption (a bordered one-line readout): it is drawn that
// much smaller rather than cut at the bottom.
QFont LabelBinding::fitted(const QFont& font) const {
    const auto* control = model<ui::Label>();
    const int frame = control->bordered() ? 2 * std::max(1, label()->lineWidth()) : 0;
    const QRect room(0, 0, widget()->width() - frame, widget()->height() - frame);
    const int flags = int(horizontalAlignment(control->alignment()) | Qt::AlignTop) | Qt::TextWordWrap;
    const QRect needed = QFontMetrics(font).boundingRect(room, flags, control->caption());
    const int excess = needed.height() - room.height();
    constexpr int kMostPixelsTaken = 2;  // beyond that the place itself is wrong
    if (excess <= 0 || excess > kMostPixelsTaken) return font;
    QFont result = font;
    result.setPixelSize(QFontInfo(font).pixelSize() - excess);
    return result;
}

PictureBinding::PictureBinding(ui::Picture& picture, QWidget& view) : ClickableBinding(picture, view) {
    auto* widget = new QLabel;
    widget->setScaledContents(true);
    const QPixmap image(picture.image());
    if (!image.isNull()) widget->setPixmap(image);
    widget->installEventFilter(this);
    adopt(widget);
}

void PictureBinding::applyKind() {
    applyFrame();
}

}  // namespace gui
