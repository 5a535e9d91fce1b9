// Draws the project pictures into resources/. Run once through
// scripts/draw-pictures whenever the artwork changes; the PNG files are
// what the program ships, this tool is not part of the build.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>
#include <functional>

namespace {

// Used for the dot of the selected radio button as well as for the logo, so a change here alters
// both.
const QColor gold(190, 162, 62);
const QColor slate(54, 61, 74);

// A new QImage holds undefined pixels, so the fill is needed even for a transparent picture. The
// format has an alpha channel, which the PNG files keep.
QImage canvas(int w, int h, const QColor& fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// The painter exists only inside this function, so painting has ended by the time the caller
// returns or saves the image.
void paint(QImage& image, const std::function<void(QPainter&)>& draw)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
}

QImage folder()
{
    auto image = canvas(14, 14);
    paint(image, [](QPainter& p) {
        p.setPen(QPen(QColor(150, 112, 30), 1));
        p.setBrush(QColor(232, 190, 84));
        QPainterPath tab;
        // A pen one pixel wide is centred on its path. At x = 1.5 it covers exactly the pixels
        // from 1 to 2, so straight lines on half coordinates stay sharp despite antialiasing.
        tab.moveTo(1.5, 3.5);
        tab.lineTo(5.5, 3.5);
        tab.lineTo(6.5, 5);
        tab.lineTo(12.5, 5);
        tab.lineTo(12.5, 11.5);
        tab.lineTo(1.5, 11.5);
        tab.closeSubpath();
        p.drawPath(tab);
        p.setBrush(QColor(246, 212, 120));
        // Drawn after the tab shape so that it covers its lower part. Both end at 11.5, which
        // makes the bottom edges coincide.
        p.drawRect(QRectF(1.5, 6.5, 11, 5));
    });
    return image;
}

QImage file()
{
    auto image = canvas(14, 14);
    paint(image, [](QPainter& p) {
        p.setPen(QPen(QColor(110, 118, 130), 1));
        p.setBrush(Qt::white);
        QPainterPath sheet;
        sheet.moveTo(2.5, 0.5);
        sheet.lineTo(8.5, 0.5);
        sheet.lineTo(11.5, 3.5);
        sheet.lineTo(11.5, 13.5);
        sheet.lineTo(2.5, 13.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        // These two lines form the folded corner and meet the slanted edge of the sheet at both
        // ends, so they move together with the points of the outline.
        p.drawLine(QPointF(8.5, 0.5), QPointF(8.5, 3.5));
        p.drawLine(QPointF(8.5, 3.5), QPointF(11.5, 3.5));
        // a small landscape: the list holds images
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 170, 210));
        p.drawRect(QRectF(4, 6, 6, 5));
        p.setBrush(QColor(80, 140, 80));
        QPainterPath hill;
        // The hill starts and ends at y = 11, the lower edge of the sky rectangle (6 + 5).
        hill.moveTo(4, 11);
        hill.lineTo(6.5, 8);
        hill.lineTo(8, 9.5);
        hill.lineTo(10, 7.5);
        hill.lineTo(10, 11);
        hill.closeSubpath();
        p.drawPath(hill);
    });
    return image;
}

// The button's shape: black is what shows, white is transparent.
QImage radioMask()
{
    auto image = canvas(16, 16, Qt::white);
    paint(image, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The circle ends close to the outer edge of the ring in radio, so the two sizes should
        // change together.
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    });
    return image;
}

QImage radio(bool selected)
{
    // The corners stay white in this picture; radioMask is what marks them as transparent.
    auto image = canvas(16, 16, Qt::white);
    paint(image, [selected](QPainter& p) {
        QLinearGradient face(0, 0, 0, 16);
        face.setColorAt(0, QColor(255, 255, 255));
        face.setColorAt(1, QColor(226, 229, 234));
        p.setPen(QPen(QColor(128, 134, 146), 1.2));
        p.setBrush(face);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(gold);
            // The dot runs from 4.5 to 11.5 and the face from 1 to 15, so both are centred on 8.
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        }
    });
    return image;
}

QImage closeButton()
{
    auto image = canvas(16, 16);
    paint(image, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(178, 62, 54));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        // Round caps extend each stroke by one pixel, half the pen width, beyond its end points.
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
    return image;
}

// Drawn at twice the canvas size (386 by 30) so that it scales down cleanly.
QImage logo()
{
    auto image = canvas(772, 60);
    paint(image, [](QPainter& p) {
        // a plinth: three steps under a column
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        // Each step is 10 narrower than the one below and starts 5 further right, which keeps all
        // three centred on x = 30, like the column and its cap.
        p.drawRect(QRectF(8, 48, 44, 6));
        p.drawRect(QRectF(13, 42, 34, 6));
        p.drawRect(QRectF(18, 36, 24, 6));
        p.setBrush(slate);
        p.drawRect(QRectF(23, 8, 14, 28));
        p.drawRect(QRectF(19, 4, 22, 5));

        QFont font("DejaVu Sans");
        // A size in pixels keeps the lettering independent of the screen's resolution setting.
        font.setPixelSize(34);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        p.setFont(font);
        const QRectF band(68, 6, 700, 48);
        const QString first = "VENMARCH";
        // Measured with the painter's font, so setFont has to come first. The added space becomes
        // the gap between the two words.
        const qreal gap = p.fontMetrics().horizontalAdvance(first + " ");
        p.setPen(slate);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, first);
        p.setPen(gold);
        // Only the left edge moves, to 68 plus the gap, so both words share the same vertical
        // centre.
        p.drawText(band.adjusted(gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "PLINTHWAY");
    });
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any text is drawn, and logo draws text.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-pictures RESOURCES_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // All the pictures are drawn while this array is being filled, before the first one is saved.
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"folder.png", folder()},
        {"file.png", file()},
        {"radiobuttons_mask.png", radioMask()},
        {"radiobuttons_select.png", radio(true)},
        {"radiobuttons_unselect.png", radio(false)},
        {"close_btn.png", closeButton()},
        {"PlinthwayLogo.png", logo()},
    };
    for (const auto& picture : pictures) {
        // Saving does not create the folder, so it has to exist. The first failure ends the run
        // with 1, and pictures written before it remain.
        if (!picture.image.save(out.filePath(picture.name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", picture.name);
            return 1;
        }
    }
    return 0;
}
