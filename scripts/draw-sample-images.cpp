// Draws a few sample photographs for the demo: two folders of a shoot and
// some loose images, JPEG and TIFF, each a gradient with its own caption, so
// that a first look at the program has something to upload. Run through
// scripts/demo; not part of the build.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <cstdio>

namespace {

struct Sample {
    const char* folder;  // "" for a loose image
    const char* name;
    // The colours at the top left and bottom right corners of the gradient.
    QColor from;
    QColor to;
};

constexpr Sample samples[] = {
    {"Harbour Ceremony", "IMG_0101.jpg", QColor(38, 70, 112), QColor(214, 180, 92)},
    {"Harbour Ceremony", "IMG_0102.jpg", QColor(60, 94, 130), QColor(232, 212, 160)},
    {"Harbour Ceremony", "IMG_0103.jpg", QColor(24, 52, 86), QColor(190, 150, 80)},
    {"Harbour Ceremony", "IMG_0104.tif", QColor(90, 110, 140), QColor(240, 230, 200)},
    {"Reception", "IMG_0201.jpg", QColor(112, 40, 52), QColor(240, 190, 120)},
    {"Reception", "IMG_0202.jpg", QColor(84, 30, 60), QColor(220, 160, 110)},
    {"Reception", "IMG_0203.JPG", QColor(130, 62, 40), QColor(250, 214, 150)},
    {"", "Bouquet.jpg", QColor(60, 110, 60), QColor(240, 220, 230)},
    {"", "First Dance.jpeg", QColor(30, 30, 60), QColor(200, 120, 160)},
    {"", "Rings.tiff", QColor(70, 60, 40), QColor(250, 240, 210)},
};

QImage draw(const Sample& sample)
{
    // The format has no alpha channel. The new image holds undefined pixels until fillRect below
    // covers its whole area.
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 1200, 800);
    sky.setColorAt(0, sample.from);
    sky.setColorAt(1, sample.to);
    p.fillRect(image.rect(), sky);
    p.setPen(QColor(255, 255, 255, 220));
    QFont font("Sans");
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    // Tests the first character, so an empty folder name selects the general caption.
    const QString caption = QString::fromUtf8(*sample.folder ? sample.folder : "Venmarch Plinthway demo");
    // The caption's box ends at y = 680 (800 - 120) and the file name's at 740 (800 - 60), which
    // puts the name below the caption.
    p.drawText(image.rect().adjusted(60, 0, -60, -120), Qt::AlignLeft | Qt::AlignBottom, caption);
    font.setPixelSize(36);
    font.setBold(false);
    p.setFont(font);
    p.drawText(image.rect().adjusted(60, 0, -60, -60), Qt::AlignLeft | Qt::AlignBottom, QString::fromUtf8(sample.name));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before draw uses fonts.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-sample-images FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const Sample& sample : samples) {
        // For an empty folder name filePath gives the root itself, so loose images land directly
        // in it.
        const QString folder = root.filePath(QString::fromUtf8(sample.folder));
        // mkpath also succeeds when the folder is already there, so the tool can run again over
        // the same place.
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
            return 1;
        }
        const QString path = QDir(folder).filePath(QString::fromUtf8(sample.name));
        const QString lower = path.toLower();
        // The ending is compared in lower case. "Rings.tiff" is written as TIFF, while
        // "IMG_0203.JPG" and "First Dance.jpeg" fall through to JPEG.
        const char* format = lower.endsWith(".tif") || lower.endsWith(".tiff") ? "TIFF" : "JPEG";
        // Writing TIFF depends on a Qt image format plugin. Without it save returns false and the
        // run stops here with 1, leaving the images already written.
        if (!draw(sample).save(path, format, 85)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
