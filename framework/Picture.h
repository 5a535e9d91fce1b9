#pragma once

#include "framework/Properties.h"

#include <memory>
#include <string>

class QImage;

namespace framework {

class Graphics;

// An off-screen picture. A picture may carry a mask, itself a picture of the
// same size, where black is opaque, white transparent and greys in between;
// drawing a masked picture draws it through its mask. Pictures are shared
// (std::shared_ptr<Picture>), with a null pointer for "no picture".
class Picture final {
public:
    // A picture of that size, all opaque white. The depth is accepted as the
    // original platform takes it; every picture holds 32-bit colour.
    Picture(int width, int height, int depth = 32);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    // A new picture, or null when one of that size cannot be made (a width or
    // height of 0 or less, or too large).
    static std::shared_ptr<Picture> create(int width, int height, int depth = 32);
    // Reads a picture file (PNG, JPEG, ...); null when the file is missing or
    // is not a picture. A file's own transparency is kept.
    static std::shared_ptr<Picture> Open(const std::string& path);

    int Width() const;
    int Height() const;
    int Depth() const { return depth_; }

    // The context that draws into the picture (the same one on every call).
    framework::Graphics& Graphics();

    // The picture's mask, made on the first call when the picture has none:
    // it then shows the picture's current opacity, so that the picture looks
    // the same until something is drawn into the mask.
    std::shared_ptr<Picture> Mask();
    bool HasMask() const { return mask_ != nullptr; }
    // Replaces the mask by a copy of `mask` (null removes the mask). A mask
    // of another size is scaled to the picture's size.
    void setMask(const std::shared_ptr<Picture>& mask);

    // The colour of a pixel and its opacity (0 transparent .. 255 opaque) as
    // the picture draws, mask applied; out-of-range pixels are transparent black.
    Color Pixel(int x, int y) const;
    int Alpha(int x, int y) const;

    // For the layer's own use: the picture's pixels as drawn (mask applied).
    QImage composed() const;
    QImage& image();

private:
    std::unique_ptr<QImage> image_;
    std::unique_ptr<framework::Graphics> graphics_;
    std::shared_ptr<Picture> mask_;
    int depth_ = 32;
};

} // namespace framework
