/*
 * Tests pictures and drawing by painting into pictures in memory and reading single pixels and
 * alpha values back. The helper filled gives a picture of one colour to start from, and inkRows
 * finds where drawn text landed. Tests that need picture files first write them into a temporary
 * folder, which is removed when the test ends. Sample points mostly lie on the first or last pixel
 * of a shape, or well inside an area where scaling or blending is involved.
 */
#include "framework/Graphics.h"
#include "framework/Picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

using namespace framework;

namespace {

constexpr Color kRed = Color::fromRgb(0xFF0000);
constexpr Color kBlue = Color::fromRgb(0x0000FF);
constexpr Color kBlack = Color::fromRgb(0x000000);
constexpr Color kWhite = Color::fromRgb(0xFFFFFF);

// Gives a picture painted in one colour. Width and height must be above zero, since
// Picture::create returns null otherwise and the result is used unchecked.
std::shared_ptr<Picture> filled(int w, int h, Color color)
{
    auto p = Picture::create(w, h);
    // The colour set here must still hold in the next, separate call of Graphics(), so a picture
    // has to keep its drawing state between calls.
    p->Graphics().setForeColor(color);
    p->Graphics().FillRect(0, 0, w, h);
    return p;
}

// Rows of a picture that hold any dark pixel, as [first, last]; {-1, -1} when none.
std::pair<int, int> inkRows(const Picture& p, int fromX = 0, int toX = -1)
{
    // The range is half open: fromX is included and toX is not. A negative toX stands for the full
    // width.
    if (toX < 0)
        toX = p.Width();
    int first = -1, last = -1;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (p.Pixel(x, y).red() < 128 && p.Alpha(x, y) > 0) {
                // The first row with ink is kept, while last moves down with each later one. One
                // dark pixel is enough for a row, so the break leaves only the loop over x.
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

} // namespace

// Bad sizes, a missing file, a folder and a file of plain text must each give null and not an
// empty picture.
TEST(PictureTest, CreationAndOpeningGiveNullWhereNoPictureCanBeHad)
{
    EXPECT_EQ(Picture::create(0, 10), nullptr);
    EXPECT_EQ(Picture::create(10, -1), nullptr);
    auto fresh = Picture::create(3, 2, 32);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Width(), 3);
    EXPECT_EQ(fresh->Height(), 2);
    EXPECT_EQ(fresh->Pixel(2, 1), kWhite) << "a new picture is opaque white";
    EXPECT_EQ(fresh->Alpha(2, 1), 255);
    EXPECT_FALSE(fresh->HasMask());

    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(Picture::Open(base + "/missing.png"), nullptr);
    EXPECT_EQ(Picture::Open(base), nullptr) << "a folder is no picture";
    {
        // The inner block ends the QFile's life, which flushes and closes the file before
        // Picture::Open reads it below.
        QFile text(dir.filePath("notes.png"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    EXPECT_EQ(Picture::Open(base + "/notes.png"), nullptr);

    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    // One clear pixel in an otherwise opaque blue image, so the alpha read back at 0, 0 can only
    // come from the file.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(image.save(dir.filePath("blue.png")));
    auto loaded = Picture::Open(base + "/blue.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 4);
    EXPECT_EQ(loaded->Height(), 3);
    EXPECT_EQ(loaded->Pixel(3, 2), kBlue);
    EXPECT_EQ(loaded->Alpha(0, 0), 0) << "the file's own transparency is kept";
}

// The mask works as inverted alpha: its brightness is what gets taken away from the picture's
// opacity. The three bands of ten pixels are black, grey and white, sampled at their middles.
TEST(PictureTest, MaskMakesBlackOpaqueWhiteTransparentAndGreyInBetween)
{
    auto picture = filled(30, 10, kRed);
    auto mask = picture->Mask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(picture->Mask(), mask) << "the mask is made once";
    EXPECT_EQ(picture->Alpha(5, 5), 255) << "a new mask keeps an opaque picture opaque";

    mask->Graphics().setForeColor(kBlack);
    mask->Graphics().FillRect(0, 0, 10, 10);
    mask->Graphics().setForeColor(Color::fromRgb(0x808080));
    mask->Graphics().FillRect(10, 0, 10, 10);
    mask->Graphics().setForeColor(kWhite);
    mask->Graphics().FillRect(20, 0, 10, 10);
    EXPECT_EQ(picture->Alpha(5, 5), 255);
    // Grey 0x80 is 128, and 255 - 128 leaves an alpha of 127; the tolerance allows for rounding.
    EXPECT_NEAR(picture->Alpha(15, 5), 127, 2);
    EXPECT_EQ(picture->Alpha(25, 5), 0);

    // Drawn over blue, the picture shows through its mask.
    auto target = filled(30, 10, kBlue);
    target->Graphics().DrawPicture(picture, 0, 0);
    EXPECT_EQ(target->Pixel(5, 5), kRed);
    EXPECT_EQ(target->Pixel(25, 5), kBlue);
    const Color mixed = target->Pixel(15, 5);
    // With an alpha of 127, red adds about 255 * 127 / 255 = 127 and the blue beneath keeps about
    // 128, so both channels end near the middle.
    EXPECT_NEAR(mixed.red(), 128, 3);
    EXPECT_NEAR(mixed.blue(), 128, 3);
}

TEST(PictureTest, MaskFileDrawnIntoTheMaskShapesALoadedPicture)
{
    // As the radio button pictures are made: a picture file, and a mask file
    // of the same size drawn into the picture's mask at 0, 0.
    QTemporaryDir dir;
    QImage face(16, 16, QImage::Format_ARGB32);
    face.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(face.save(dir.filePath("face.png")));
    QImage shape(16, 16, QImage::Format_ARGB32);
    // An opaque white field with a black square over pixels 4 to 11 both ways. Used as a mask it
    // keeps the square and hides the border, so 8, 8 stays and 1, 1 vanishes.
    shape.fill(qRgb(255, 255, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            shape.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(shape.save(dir.filePath("shape.png")));

    auto picture = Picture::Open(dir.filePath("face.png").toStdString());
    auto maskFile = Picture::Open(dir.filePath("shape.png").toStdString());
    ASSERT_TRUE(picture && maskFile);
    picture->Mask()->Graphics().DrawPicture(maskFile, 0, 0);

    EXPECT_EQ(picture->Alpha(8, 8), 255);
    EXPECT_EQ(picture->Alpha(1, 1), 0);
    EXPECT_EQ(picture->Pixel(8, 8), Color::fromRgb(0x00C800));
    EXPECT_FALSE(maskFile->HasMask()) << "the mask file itself stays a plain picture";
    EXPECT_EQ(maskFile->Alpha(1, 1), 255);
}

// Fixes which pixels each drawing call touches, mainly at the edges, where an error of one pixel
// would show.
TEST(GraphicsTest, ShapesLandOnTheirPixels)
{
    auto p = Picture::create(40, 40);
    Graphics& g = p->Graphics();
    EXPECT_EQ(g.Width(), 40);
    EXPECT_EQ(g.Height(), 40);
    g.setForeColor(kRed);
    // Covers pixels 2 to 7 both ways, since 2 + 6 = 8 is the first one outside; the table samples
    // both 7, 7 and 8, 8.
    g.FillRect(2, 2, 6, 6);
    g.setForeColor(kBlue);
    // The outline runs from 10 to 19, inside its bounds, and leaves the middle white.
    g.DrawRect(10, 10, 10, 10);
    g.setForeColor(kBlack);
    // Both end points are drawn, so the line reaches pixel 39, and it is one pixel thick: row 31
    // stays white.
    g.DrawLine(0, 30, 39, 30);
    g.ClearRect(30, 0, 10, 10);

    struct Case { int x, y; Color color; int alpha; };
    const Case cases[] = {
        {2, 2, kRed, 255}, {7, 7, kRed, 255}, {8, 8, kWhite, 255},   // fill covers exactly its rect
        {10, 10, kBlue, 255}, {19, 19, kBlue, 255}, {15, 10, kBlue, 255},
        {15, 15, kWhite, 255}, {20, 20, kWhite, 255},                // outline inside its bounds
        {0, 30, kBlack, 255}, {39, 30, kBlack, 255}, {20, 31, kWhite, 255},
        {35, 5, kBlack, 0},                                           // cleared: transparent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(p->Alpha(c.x, c.y), c.alpha);
        // The colour of a fully transparent pixel carries no meaning, so only its alpha is
        // compared.
        if (c.alpha > 0) {
            EXPECT_EQ(p->Pixel(c.x, c.y), c.color);
        }
    }
}

// In the long form of DrawPicture the first four numbers are the target rectangle and the last
// four the source rectangle.
TEST(GraphicsTest, ScaledAndCroppedPictures)
{
    auto quad = Picture::create(2, 2);
    Graphics& q = quad->Graphics();
    // Paints the four pixels as red and blue on top with black across the bottom, so each sampled
    // area tells which source pixel it came from.
    q.setForeColor(kRed);
    q.FillRect(0, 0, 1, 1);
    q.setForeColor(kBlue);
    q.FillRect(1, 0, 1, 1);
    q.setForeColor(kBlack);
    q.FillRect(0, 1, 2, 1);

    auto big = Picture::create(20, 20);
    // Each source pixel grows to a block of 10 by 10. The samples keep away from the borders
    // between colours, where smoothing could mix them.
    big->Graphics().DrawPicture(quad, 0, 0, 20, 20, 0, 0, 2, 2);
    EXPECT_EQ(big->Pixel(3, 3), kRed);
    EXPECT_EQ(big->Pixel(16, 3), kBlue);
    EXPECT_EQ(big->Pixel(10, 16), kBlack);

    auto crop = filled(10, 10, kWhite);
    // The source part is the single pixel at 1, 0, which is blue, so it must fill the whole
    // target.
    crop->Graphics().DrawPicture(quad, 0, 0, 10, 10, 1, 0, 1, 1);
    EXPECT_EQ(crop->Pixel(0, 0), kBlue) << "only the source part is drawn";
    EXPECT_EQ(crop->Pixel(9, 9), kBlue);

    auto untouched = filled(4, 4, kWhite);
    untouched->Graphics().DrawPicture(nullptr, 0, 0);
    // The target width is 0 here, while the source is a valid picture.
    untouched->Graphics().DrawPicture(quad, 0, 0, 0, 4, 0, 0, 2, 2);
    EXPECT_EQ(untouched->Pixel(1, 1), kWhite) << "no picture or no size draws nothing";
}

// Font shapes differ between machines, so the text checks use measured sizes and bounds, apart
// from the baseline, which must be exact.
TEST(GraphicsTest, TextSitsOnItsBaselineAndWrapsAtTheWidth)
{
    auto p = Picture::create(200, 120);
    Graphics& g = p->Graphics();
    g.setTextFont("Verdana");
    g.setTextSize(20);
    g.setForeColor(kBlack);
    const int baseline = 40;
    // The y given to DrawString is the baseline, not the top. H has no part below it, so the last
    // row with ink is 40 - 1 = 39.
    g.DrawString("HHH", 10, baseline);
    const auto [top, bottom] = inkRows(*p);
    EXPECT_EQ(bottom, baseline - 1) << "capitals end just above the baseline";
    EXPECT_GT(top, baseline - g.TextAscent() - 1);
    // The top row must lie above 32, so the capitals are at least 9 rows tall at this size.
    EXPECT_LT(top, baseline - 8);

    EXPECT_GT(g.StringWidth("HHHH"), g.StringWidth("HH"));
    const int plain = g.StringWidth("Bold text");
    // Bold is switched off again before the size changes, so that each comparison with plain
    // differs in one setting only.
    g.setBold(true);
    EXPECT_GT(g.StringWidth("Bold text"), plain);
    g.setBold(false);
    g.setTextSize(10);
    EXPECT_LT(g.StringWidth("Bold text"), plain) << "sizes are in pixels";
    EXPECT_EQ(g.TextSize(), 10);

    // Two words that do not fit on one line of that width go on two lines.
    auto wrapped = Picture::create(200, 120);
    Graphics& w = wrapped->Graphics();
    w.setTextSize(14);
    w.setForeColor(kBlack);
    // Four pixels too narrow for the whole text; the ASSERT below makes sure one word still fits,
    // so the break must fall at the space.
    const int width = w.StringWidth("HHHH HHHH") - 4;
    ASSERT_GT(width, w.StringWidth("HHHH"));
    EXPECT_EQ(w.StringHeight("HHHH HHHH", width), 2 * w.TextHeight());
    // A width of 0 means no wrapping, so the same text counts as one line.
    EXPECT_EQ(w.StringHeight("HHHH HHHH", 0), w.TextHeight());
    w.DrawString("HHHH HHHH", 0, 20, width);
    const auto [wTop, wBottom] = inkRows(*wrapped);
    // The first baseline is 20 and the second 20 + TextHeight(), with the last ink one row above
    // it.
    EXPECT_EQ(wBottom, 20 + w.TextHeight() - 1) << "the second line's baseline is one line lower";
    EXPECT_LT(wTop, 20);
    // x only grows in the outer loop, so the last value stored is the rightmost column with ink.
    int rightmost = -1;
    for (int x = 0; x < wrapped->Width(); ++x)
        for (int y = 0; y < wrapped->Height(); ++y)
            if (wrapped->Pixel(x, y).red() < 128 && wrapped->Alpha(x, y) > 0)
                rightmost = x;
    EXPECT_LT(rightmost, width);
}
