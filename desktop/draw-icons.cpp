// Draws the program's icon for the desktop's icon theme from the logo: its
// plinth, the square of the logo's height at its left, at each of the
// theme's sizes. Where a whole multiple of the plinth fits, each pixel
// becomes a block of pixels on a clear margin, so the straight edges stay
// sharp; smaller sizes are scaled down smoothly.
//   plinthway-draw-icons LOGO OUTPUT NAME SIZE...
// writes OUTPUT/hicolor/<SIZE>x<SIZE>/apps/NAME.png for each SIZE.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: plinthway-draw-icons LOGO OUTPUT NAME SIZE...\n");
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]));
    if (logo.isNull() || logo.width() < logo.height()) {
        std::fprintf(stderr, "plinthway-draw-icons: %s is not a logo to draw from\n", argv[1]);
        return 1;
    }
    const int side = logo.height();
    const QImage plinth = logo.copy(0, 0, side, side).convertToFormat(QImage::Format_ARGB32);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "plinthway-draw-icons: %s is not an icon size\n", argv[i]);
            return 2;
        }
        QImage icon;
        if (const int multiple = size / side; multiple >= 1) {
            const int margin = (size - side * multiple) / 2;
            // Outside the scaled plinth, copy() fills with clear pixels.
            icon = plinth.scaled(side * multiple, side * multiple, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .copy(-margin, -margin, size, size);
        } else {
            icon = plinth.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(output).arg(size);
        if (!QDir().mkpath(folder) || !icon.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG")) {
            std::fprintf(stderr, "plinthway-draw-icons: cannot write the %dx%d icon into %s\n", size, size,
                         qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
