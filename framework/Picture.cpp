/*
 * Keeps a picture's pixels in a premultiplied 32-bit image and its mask, if any, as a second
 * Picture. Mask() turns the image's alpha into greys; composed(), Pixel() and Alpha() turn mask
 * greys back into opacity. Once there is a mask, its opacity replaces the image's own alpha and is
 * not multiplied with it. The Graphics context holds a pointer to the QImage object, so new pixels
 * are assigned into that object and the object itself is never exchanged.
 */
#include "framework/Picture.h"

#include "framework/Graphics.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace framework {

namespace {

// The casts of scan lines to QRgb depend on 32 bits per pixel, so images stored in a Picture are
// converted to this format first.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
// Larger pictures are refused rather than risk an allocation the program
// cannot recover from.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// How opaque a mask pixel makes its picture: black opaque, white transparent.
// A transparent part of the mask counts as white.
int maskOpacity(QRgb maskPixel)
{
    const QRgb plain = qUnpremultiply(maskPixel);
    const int alpha = qAlpha(maskPixel);
    // Lays the grey over white. Black at alpha 128 gives (0 + 255 * 127) / 255 = 127, hence
    // opacity 128; a fully transparent pixel gives 255, hence 0.
    const int gray = (qGray(plain) * alpha + 255 * (255 - alpha)) / 255;
    return 255 - gray;
}

// The stored (premultiplied) value of a pixel inside the image.
QRgb rawPixel(const QImage& image, int x, int y)
{
    // No bounds check here: the callers test x and y first.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace

Picture::Picture(int width, int height, int depth)
    : image_(std::make_unique<QImage>())
    , depth_(depth)
{
    // Widened before multiplying, as 65536 * 65536 would overflow an int. A refused size leaves a
    // null image of 0 by 0, not an error.
    if (width > 0 && height > 0 && qint64(width) * height <= kMaxPixels) {
        *image_ = QImage(width, height, kFormat);
        if (!image_->isNull())
            image_->fill(Qt::white);
    }
}

Picture::~Picture() = default;

std::shared_ptr<Picture> Picture::create(int width, int height, int depth)
{
    if (width <= 0 || height <= 0 || qint64(width) * height > kMaxPixels)
        return nullptr;
    auto picture = std::make_shared<Picture>(width, height, depth);
    // The size was fine, but QImage is also null when its memory could not be allocated.
    if (picture->image_->isNull())
        return nullptr;
    return picture;
}

std::shared_ptr<Picture> Picture::Open(const std::string& path)
{
    if (path.empty())
        return nullptr;
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    // Tested before read(), so that an oversized picture is not decoded at all. When the reader
    // cannot tell the size in advance, this test is passed over.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return nullptr;
    QImage loaded = reader.read();
    if (loaded.isNull())
        return nullptr;
    auto picture = std::make_shared<Picture>(0, 0, 32);
    *picture->image_ = loaded.convertToFormat(kFormat);
    return picture;
}

int Picture::Width() const { return image_->width(); }
int Picture::Height() const { return image_->height(); }

framework::Graphics& Picture::Graphics()
{
    if (!graphics_)
        graphics_ = std::make_unique<framework::Graphics>(image_.get());
    return *graphics_;
}

std::shared_ptr<Picture> Picture::Mask()
{
    if (!mask_) {
        mask_ = std::make_shared<Picture>(Width(), Height(), 32);
        QImage& m = *mask_->image_;
        for (int y = 0; y < m.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(image_->constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(m.scanLine(y));
            for (int x = 0; x < m.width(); ++x) {
                // The inverse of maskOpacity: alpha 200 becomes grey 55, which reads back as 200.
                const int gray = 255 - qAlpha(src[x]);
                dst[x] = qRgb(gray, gray, gray);
            }
        }
    }
    return mask_;
}

void Picture::setMask(const std::shared_ptr<Picture>& mask)
{
    if (!mask) {
        mask_.reset();
        return;
    }
    // Starts all white, so a mask without pixels makes the whole picture transparent instead of
    // leaving it unmasked.
    auto copy = std::make_shared<Picture>(Width(), Height(), 32);
    // Takes the plain pixels; a mask that the given picture carries itself has no effect here.
    QImage source = mask->image();
    if (source.size() != image_->size() && !source.isNull() && !image_->isNull())
        source = source.scaled(image_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!source.isNull() && source.size() == image_->size())
        *copy->image_ = source.convertToFormat(kFormat);
    mask_ = copy;
}

QImage& Picture::image() { return *image_; }

QImage Picture::composed() const
{
    if (!mask_ || image_->isNull())
        return *image_;
    // The alpha is replaced below, so the colours must not be premultiplied: they would stay
    // scaled by the old alpha.
    QImage out = image_->convertToFormat(QImage::Format_ARGB32);
    const QImage& m = *mask_->image_;
    const int width = std::min(out.width(), m.width());
    const int height = std::min(out.height(), m.height());
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* mask = y < height ? reinterpret_cast<const QRgb*>(m.constScanLine(y)) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            // Whatever the mask does not reach is transparent, as in Alpha().
            const int alpha = (mask && x < width) ? maskOpacity(mask[x]) : 0;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return out.convertToFormat(kFormat);
}

Color Picture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return Color::fromRgb(0);
    // Undoes the premultiplication: red at alpha 128 is stored with a red of 128 and reads as 255.
    const QRgb own = qUnpremultiply(rawPixel(*image_, x, y));
    if (Alpha(x, y) == 0)
        return Color::fromRgb(0);
    return Color::fromRgb(static_cast<std::uint32_t>(own & 0xFFFFFF));
}

int Picture::Alpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    if (!mask_)
        return qAlpha(rawPixel(*image_, x, y));
    const QImage& m = *mask_->image_;
    if (x >= m.width() || y >= m.height())
        return 0;
    return maskOpacity(rawPixel(m, x, y));
}

} // namespace framework
