/*
 * Draws shapes, text and pictures, either through a painter lent by the caller or into an image,
 * with one GraphicsState behind both kinds of context. The setters only store colour, pen and font
 * settings; the shape and text calls read them when they run and hand their painting to
 * GraphicsState::paint as a lambda. Measuring and drawing split text with the same textLines
 * helper and use the same line spacing, so StringHeight agrees with the lines DrawString draws.
 * Shapes and pictures with an empty area return before anything is painted.
 */
#include "framework/Graphics.h"

#include "framework/Picture.h"
#include "framework/private/GraphicsState.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace framework {

namespace {

// The lines `text` is drawn in: one per line break, each broken further at
// the wrap width when one is given.
QStringList textLines(const QString& text, const QFont& font, int wrapWidth)
{
    // "\r\n" has to come first in the pattern: with "\r" ahead of it, "a\r\nb" would split into
    // three lines instead of two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = text.split(lineBreak);
    if (wrapWidth <= 0)
        return paragraphs;
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : paragraphs) {
        // A blank line stays a line of its own, so "a\n\nb" still takes three lines when wrapped.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line needs its width before its text range is read or the next line is created,
        // because setting the width is what decides how much text fits. createLine gives an
        // invalid line once the paragraph is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrapWidth);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // Spaces left at a break are dropped. This also trims the end of a wrapped paragraph,
            // whereas unwrapped text keeps its trailing spaces.
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace

Graphics::Graphics(QPainter* painter, int width, int height)
    : d_(std::make_unique<detail::GraphicsState>())
{
    d_->painter = painter;
    d_->width = width;
    d_->height = height;
}

// Only the pointer is kept, so the image must outlive the use of this context. No size is stored,
// as Width and Height ask the image itself.
Graphics::Graphics(QImage* image)
    : d_(std::make_unique<detail::GraphicsState>())
{
    d_->image = image;
}

Graphics::~Graphics() = default;

int Graphics::Width() const { return d_->image ? d_->image->width() : d_->width; }
int Graphics::Height() const { return d_->image ? d_->image->height() : d_->height; }

Color Graphics::ForeColor() const { return d_->foreColor; }
void Graphics::setForeColor(Color color) { d_->foreColor = color; }
int Graphics::PenWidth() const { return d_->penWidth; }
// Qt takes a pen width of 0 as a cosmetic pen, and DrawRect's bars would vanish, hence the minimum
// of 1.
void Graphics::setPenWidth(int pixels) { d_->penWidth = std::max(1, pixels); }

const std::string& Graphics::TextFont() const { return d_->textFont; }
void Graphics::setTextFont(const std::string& family) { d_->textFont = family; }
double Graphics::TextSize() const { return d_->textSize; }
void Graphics::setTextSize(double pixels) { d_->textSize = pixels < 0 ? 0 : pixels; }
bool Graphics::Bold() const { return d_->bold; }
void Graphics::setBold(bool value) { d_->bold = value; }
bool Graphics::Italic() const { return d_->italic; }
void Graphics::setItalic(bool value) { d_->italic = value; }
bool Graphics::Underline() const { return d_->underline; }
void Graphics::setUnderline(bool value) { d_->underline = value; }

void Graphics::setEraseColor(Color color) { d_->eraseColor = color; }

void Graphics::setTextSettings(const std::string& family, double pixels, bool bold, bool italic, bool underline)
{
    d_->textFont = family;
    // Goes through the setter so that a negative size becomes 0 here too.
    setTextSize(pixels);
    d_->bold = bold;
    d_->italic = italic;
    d_->underline = underline;
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    d_->paint([&](QPainter& p) {
        QPen pen(d_->color());
        pen.setWidth(d_->penWidth);
        // A square cap carries the line half the pen width past each end: with a pen of 4, it
        // reaches 2 pixels beyond both end points.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(x1, y1, x2, y2);
    });
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Caps the bars at half of each side, rounded up, so they stay inside the bounds. A 5 by 9
    // rectangle with a pen of 4 gets min(4, 3, 5) = 3, and the left and right bars then meet and
    // fill it; a pen of 10 left uncapped would start the right bar at x - 5.
    const int pen = std::min({d_->penWidth, (width + 1) / 2, (height + 1) / 2});
    const QColor color = d_->color();
    d_->paint([&](QPainter& p) {
        p.fillRect(x, y, width, pen, color);
        p.fillRect(x, y + height - pen, width, pen, color);
        p.fillRect(x, y, pen, height, color);
        p.fillRect(x + width - pen, y, pen, height, color);
    });
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    d_->paint([&](QPainter& p) { p.fillRect(x, y, width, height, d_->color()); });
}

void Graphics::DrawOval(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    d_->paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(d_->color());
        pen.setWidth(d_->penWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the path moves inwards by half the pen. A 20 by 10
        // oval with a pen of 4 is drawn as a 16 by 6 ellipse whose outer edge touches the bounds.
        const double inset = d_->penWidth / 2.0;
        p.drawEllipse(QRectF(x + inset, y + inset, width - 2 * inset, height - 2 * inset));
    });
}

void Graphics::FillOval(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    d_->paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(d_->color());
        p.drawEllipse(QRect(x, y, width, height));
    });
}

void Graphics::ClearRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    d_->paint([&](QPainter& p) {
        if (d_->painter) {
            // Only red, green and blue are taken, which makes the erasing fill opaque.
            const Color c = d_->eraseColor;
            p.fillRect(x, y, width, height, QColor(c.red(), c.green(), c.blue()));
        } else {
            // Clear mode zeroes the pixels. In the usual blending mode, a transparent fill would
            // leave them as they were.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(x, y, width, height, Qt::transparent);
        }
    });
}

void Graphics::DrawString(const std::string& text, int x, int y, int wrapWidth)
{
    if (text.empty())
        return;
    // The same font splits the text, gives the spacing and is set on the painter, so the breaks
    // fit what is drawn. With y = 20 and a spacing of 15, the baselines are 20, 35 and 50.
    const QFont font = d_->font();
    const QStringList lines = textLines(QString::fromStdString(text), font, wrapWidth);
    const int lineHeight = QFontMetrics(font).lineSpacing();
    d_->paint([&](QPainter& p) {
        p.setFont(font);
        p.setPen(d_->color());
        int baseline = y;
        for (const QString& line : lines) {
            p.drawText(x, baseline, line);
            baseline += lineHeight;
        }
    });
}

int Graphics::StringWidth(const std::string& text) const
{
    const QFont font = d_->font();
    const QFontMetrics metrics(font);
    int widest = 0;
    // A wrap width of 0 splits at line breaks only; the result is the widest line, not the sum.
    for (const QString& line : textLines(QString::fromStdString(text), font, 0))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Empty text still counts as one line, and a final line break adds one: "a\n" at a spacing of 15
// gives 30.
int Graphics::StringHeight(const std::string& text, int wrapWidth) const
{
    const QFont font = d_->font();
    const auto lines = textLines(QString::fromStdString(text), font, wrapWidth);
    return static_cast<int>(lines.size()) * QFontMetrics(font).lineSpacing();
}

int Graphics::TextAscent() const { return QFontMetrics(d_->font()).ascent(); }
int Graphics::TextHeight() const { return QFontMetrics(d_->font()).lineSpacing(); }

void Graphics::DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y)
{
    if (picture)
        DrawPicture(picture, x, y, picture->Width(), picture->Height(), 0, 0, picture->Width(), picture->Height());
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& picture, int x, int y, int w, int h,
                           int sx, int sy, int sw, int sh)
{
    // The null check must precede the self-drawing test below, which dereferences the picture.
    if (!picture || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    // Drawing a picture into itself would read pixels while they change.
    if (d_->image && d_->image == &picture->image())
        return;
    const QImage source = picture->composed();
    if (source.isNull())
        return;
    d_->paint([&](QPainter& p) {
        // Smoothing is asked for only when the size changes, such as 32 by 32 into 16 by 16; a
        // copy at equal size needs no interpolation.
        if (w != sw || h != sh)
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(x, y, w, h), source, QRect(sx, sy, sw, sh));
    });
}

} // namespace framework
