// Draws the driver's icon at one size into a PNG file: a focuser's drawtube
// in a ring, red on black like the hand box. Run by the build for each of
// the sizes the icon theme takes.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon-renderer SIZE FILE.png\n");
        return 2;
    }
    const int size = QString(argv[1]).toInt();
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 16, 16));
    p.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 12 * s, 12 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 30, 30), 5 * s));
    p.drawEllipse(QPointF(32 * s, 32 * s), 20 * s, 20 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(26 * s, 10 * s, 12 * s, 30 * s));
    p.setBrush(QColor(220, 30, 30));
    p.drawRect(QRectF(22 * s, 40 * s, 20 * s, 6 * s));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
