// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AppIcon.h"

#include <QPainter>
#include <QtMath>

namespace gui {

namespace {

// The sizes of the hicolor theme the package installs, pixels.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kKnurls = 8;  // notches around the focus knob

const QColor kBackground(16, 16, 16);
const QColor kMetal(200, 200, 205);
const QColor kMetalEdge(120, 120, 128);
const QColor kRed(220, 30, 30);

// The drawing is laid out on a 64 x 64 grid and scaled to the size.
void paintFocuser(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBackground);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The drawtube, with the red ring that marks how far it is out.
    p.setBrush(kMetal);
    p.drawRect(QRectF(36, 20, 22, 14));
    p.setBrush(kRed);
    p.drawRect(QRectF(44, 20, 4, 14));
    // The housing it slides in.
    p.setPen(QPen(kMetalEdge, 1.5));
    p.setBrush(kMetal);
    p.drawRoundedRect(QRectF(8, 14, 30, 26), 3, 3);
    // The focus knob below the housing, knurled.
    const QPointF centre(23, 46);
    p.setPen(QPen(kBackground, 2));
    p.setBrush(kRed);
    p.drawEllipse(centre, 12, 12);
    p.setPen(QPen(kBackground, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < kKnurls; ++i) {
        const double angle = 2 * M_PI * i / kKnurls;
        const QPointF direction(qCos(angle), qSin(angle));
        p.drawLine(centre + direction * 7.5, centre + direction * 11);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kMetal);
    p.drawEllipse(centre, 3.5, 3.5);
}

}  // namespace

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    paintFocuser(p);
    return image;
}

QIcon applicationIcon() {
    QIcon icon;
    for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(iconImage(size)));
    return icon;
}

}  // namespace gui
