// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Appearance.h"

#include <QWidget>

namespace gui {

namespace {

QColor dimmed(const QColor& fore, const QColor& back) {
    return QColor((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2, (fore.blue() + back.blue()) / 2);
}

}  // namespace

QColor colorOf(quint32 rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF));
}

QPalette controlPalette(const QPalette& base, quint32 back, quint32 fore) {
    const QColor backColor = colorOf(back);
    const QColor foreColor = colorOf(fore);
    QPalette palette = base;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, backColor);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, foreColor);
        palette.setColor(QPalette::Disabled, role, dimmed(foreColor, backColor));
    }
    return palette;
}

QFont fontFor(const ui::Font& font, const QFont& viewFont) {
    QFont result = viewFont;
    if (!font.name.isEmpty()) {
        result.setFamilies({font.name});
        if (font.name.startsWith(u"Courier", Qt::CaseInsensitive)) {
            // The Courier of a Linux desktop is often a thin-stroked clone
            // that reads grey, white on black at 10 points: a sturdier fixed
            // pitch comes first, and any fixed pitch will do.
            result.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), font.name});
            result.setStyleHint(QFont::TypeWriter);
        }
    }
    if (font.points > 0) result.setPointSizeF(font.points);
    result.setBold(font.bold);
    return result;
}

Qt::Alignment horizontalAlignment(ui::Align align) {
    switch (align) {
    case ui::Align::Right: return Qt::AlignRight;
    case ui::Align::Center: return Qt::AlignHCenter;
    case ui::Align::Left: break;
    }
    return Qt::AlignLeft;
}

void setPaletteIfChanged(QWidget& widget, const QPalette& palette) {
    if (widget.palette() != palette) widget.setPalette(palette);
}

void setFontIfChanged(QWidget& widget, const QFont& font) {
    if (widget.font() != font) widget.setFont(font);
}

}  // namespace gui
