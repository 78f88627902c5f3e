// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WrappingButtons.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace gui {

namespace {

constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;

// An indicator (box or circle) at the left, the caption wrapped beside it.
void paintToggle(QWidget& widget, const QStyleOptionButton& option, QStyle::PrimitiveElement indicator,
                 QStyle::SubElement indicatorRect, QStyle::SubElement captionRect) {
    QStylePainter painter(&widget);
    QStyleOptionButton box = option;
    box.rect = widget.style()->subElementRect(indicatorRect, &option, &widget);
    painter.drawPrimitive(indicator, box);
    const QRect caption = widget.style()->subElementRect(captionRect, &option, &widget);
    painter.drawItemText(caption, Qt::AlignLeft | Qt::AlignVCenter | kCaptionFlags, option.palette, widget.isEnabled(),
                         option.text, QPalette::WindowText);
}

}  // namespace

void WrappingPushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown())
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.drawItemText(area, Qt::AlignCenter | kCaptionFlags, option.palette, isEnabled(), caption,
                         QPalette::ButtonText);
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintToggle(*this, option, QStyle::PE_IndicatorCheckBox, QStyle::SE_CheckBoxIndicator, QStyle::SE_CheckBoxContents);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void WrappingRadioButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintToggle(*this, option, QStyle::PE_IndicatorRadioButton, QStyle::SE_RadioButtonIndicator,
                QStyle::SE_RadioButtonContents);
}

bool WrappingRadioButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

}  // namespace gui
