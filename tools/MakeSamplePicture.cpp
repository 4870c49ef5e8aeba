// Writes the demo folder's sample picture: a small landscape (sky, sun, hills, a lake and a
// large 山) as sample.bmp and sample.jpg, the same on every run.
//
// usage: make-sample-picture FOLDER

#include "document/JpegExport.h"
#include "platform/Files.h"
#include "platform/FontSubstitution.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <string>

namespace {

// Positions and sizes are fractions of the width and height. The layers are painted from back to
// front, each covering what lies under it, so their order matters.
QImage DrawLandscape(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The gradient ends at 60% of the height, row 288 of 480; below that Qt carries on with the
    // last colour.
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor(40, 70, 140));
    sky.setColorAt(1, QColor(235, 225, 210));
    painter.fillRect(picture.rect(), sky);

    QRadialGradient sun(width * 0.78, height * 0.22, height * 0.12);
    sun.setColorAt(0, QColor(255, 250, 235));
    // Alpha 0 at the rim lets the sun fade into the sky instead of ending in a hard edge.
    sun.setColorAt(1, QColor(255, 240, 200, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(width * 0.78, height * 0.22), height * 0.12, height * 0.12);

    // Two curves meet at the middle, (320, 264) in a 640 x 480 picture, and the lines through the
    // bottom corners close the shape for filling.
    QPainterPath far;
    far.moveTo(0, height * 0.62);
    far.cubicTo(width * 0.2, height * 0.35, width * 0.35, height * 0.4, width * 0.5, height * 0.55);
    far.cubicTo(width * 0.65, height * 0.3, width * 0.85, height * 0.45, width, height * 0.58);
    far.lineTo(width, height);
    far.lineTo(0, height);
    painter.setBrush(QColor(90, 100, 120));
    painter.drawPath(far);

    QPainterPath near;
    near.moveTo(0, height * 0.75);
    near.cubicTo(width * 0.3, height * 0.6, width * 0.6, height * 0.85, width, height * 0.7);
    near.lineTo(width, height);
    near.lineTo(0, height);
    painter.setBrush(QColor(30, 45, 35));
    painter.drawPath(near);

    // The ellipse covers only 0.86 to 0.98 of the height, so neither end colour of the gradient is
    // quite reached.
    QLinearGradient lake(0, height * 0.82, 0, height);
    lake.setColorAt(0, QColor(150, 170, 190));
    lake.setColorAt(1, QColor(60, 80, 110));
    painter.setBrush(lake);
    painter.drawEllipse(QPointF(width * 0.3, height * 0.92), width * 0.25, height * 0.06);

    QFont font(QString::fromStdString(SubstituteFontFamily(kMsGothic)));
    font.setPixelSize(height / 3);
    painter.setFont(font);
    // Text is drawn with the pen, which has been off since the sun.
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(QRect(width / 10, height / 10, width / 3, height / 2), Qt::AlignCenter, QStringLiteral("山"));
    painter.end();
    return picture.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-picture FOLDER\n");
        return 2;
    }
    // Must be set before the application object is made, which picks its platform then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    const QImage picture = DrawLandscape(640, 480);
    if (!picture.save(QString::fromStdString(folder + "/sample.bmp"), "BMP")) {
        std::fprintf(stderr, "cannot write %s/sample.bmp\n", folder.c_str());
        return 1;
    }
    SaveWholeFile(folder + "/sample.jpg", EncodeJpeg(picture));
    return 0;
}
