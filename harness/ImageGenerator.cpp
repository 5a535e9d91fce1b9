/*
 * Writes numbered JPEG and TIFF files of an exact byte size, filled with noise. generate() picks
 * the format of each file, encodedPicture() finds a picture somewhat smaller than the wanted size,
 * and padded() fills the rest with fresh noise where image readers skip it. The encoded picture is
 * cached by format and size, so the costly encoding happens once while the padding still varies
 * from file to file. All noise comes from the one running state, so the order of calls decides the
 * bytes. An empty string from a helper means failure.
 */
#include "harness/ImageGenerator.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace drive {
namespace {

// A JPEG comment segment: marker, two length bytes that count themselves, data.
constexpr std::size_t kSegmentHead = 4;
// The length field has 16 bits and counts its own two bytes: 65535 - 2.
constexpr std::size_t kSegmentMaxData = 65533;
// Room kept for the padding, so that even the last file of a size gets some noise of its own.
constexpr std::uint64_t kMinimumPadding = 512;

const char* formatName(ImageGenerator::Format format)
{
    return format == ImageGenerator::Format::Jpeg ? "jpeg" : "tiff";
}

} // namespace

// A zero state would yield zeros for ever, so the lowest bit is forced on; seeds 6 and 7 therefore
// give the same noise.
ImageGenerator::ImageGenerator(std::uint64_t seed) : state_(seed | 1) {}

void ImageGenerator::fillNoise(char* data, std::size_t size)
{
    // xorshift64: fast, and noise is all the encoders need.
    std::size_t i = 0;
    while (i < size) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The last step may use only part of the state: 15 bytes take 8, then 7.
        const std::size_t n = std::min<std::size_t>(sizeof state_, size - i);
        std::memcpy(data + i, &state_, n);
        i += n;
    }
}

std::string ImageGenerator::encodeNoise(Format format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    // Filled row by row because QImage aligns scan lines to four bytes, so rows need not follow
    // each other directly.
    for (int y = 0; y < height; ++y)
        fillNoise(reinterpret_cast<char*>(image.scanLine(y)), static_cast<std::size_t>(width) * 3);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatName(format));
    // Compression 0 leaves the TIFF uncompressed, so its size follows the pixel count at about
    // three bytes each.
    if (format == Format::Jpeg)
        writer.setQuality(92);
    else
        writer.setCompression(0);
    if (!writer.write(image))
        return {};
    return bytes.toStdString();
}

std::string ImageGenerator::encodedPicture(Format format, std::uint64_t maxBytes)
{
    const auto key = std::make_pair(format, maxBytes);
    if (const auto found = pictures_.find(key); found != pictures_.end())
        return found->second;
    if (maxBytes < 4 * kMinimumPadding)
        return {};

    // Bytes per pixel from a small sample, then a 3:2 picture of about 90% of
    // the room, made smaller until it fits.
    const std::string sample = encodeNoise(format, 240, 160);
    if (sample.empty())
        return {};
    const double perPixel = static_cast<double>(sample.size()) / (240.0 * 160.0);
    // At exactly 3 bytes per pixel and maxBytes 3000512, this gives 900000 pixels, hence a height
    // of 774 and a width of 1161.
    double pixels = 0.9 * static_cast<double>(maxBytes - kMinimumPadding) / perPixel;
    std::string picture;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int height = std::max(8, static_cast<int>(std::sqrt(pixels / 1.5)));
        const int width = std::max(8, static_cast<int>(height * 1.5));
        picture = encodeNoise(format, width, height);
        if (picture.empty())
            return {};
        if (picture.size() + kMinimumPadding <= maxBytes)
            break;
        // Shrinks by the overshoot and a further 15%: a picture 10% over maxBytes keeps about 77%
        // of its pixels.
        pixels *= 0.85 * static_cast<double>(maxBytes) / static_cast<double>(picture.size());
    }
    // Eight attempts may still not suffice; this keeps a picture that is too large out of the
    // cache.
    if (picture.size() + kMinimumPadding > maxBytes)
        return {};
    pictures_[key] = picture;
    return picture;
}

std::string ImageGenerator::padded(Format format, const std::string& picture, std::uint64_t bytes)
{
    if (picture.size() + kMinimumPadding > bytes)
        return {};
    std::size_t padding = static_cast<std::size_t>(bytes - picture.size());
    std::string out;
    out.reserve(static_cast<std::size_t>(bytes));
    // A TIFF reader finds its data through offsets from the header, so bytes appended at the end
    // leave the picture unchanged.
    if (format == Format::Tiff) {
        out = picture;
        out.resize(static_cast<std::size_t>(bytes));
        fillNoise(out.data() + picture.size(), padding);
        return out;
    }
    // Comment segments right after the start-of-image marker.
    out.append(picture, 0, 2);
    while (padding > 0) {
        // A segment needs at least its four head bytes, so the rest must be 0 or at least 4. With
        // padding 65540 a full segment of 65537 would leave 3; it is cut to 65536, and the
        // remaining 4 become a segment without data.
        std::size_t segment = std::min(padding, kSegmentHead + kSegmentMaxData);
        // A rest too short for a segment of its own goes into the one before.
        if (padding - segment > 0 && padding - segment < kSegmentHead)
            segment = padding - kSegmentHead;
        const std::size_t data = segment - kSegmentHead;
        const std::size_t length = data + 2;
        out += '\xFF';
        out += '\xFE';
        out += static_cast<char>((length >> 8) & 0xFF);
        out += static_cast<char>(length & 0xFF);
        const std::size_t at = out.size();
        out.resize(at + data);
        fillNoise(out.data() + at, data);
        padding -= segment;
    }
    out.append(picture, 2, std::string::npos);
    return out;
}

GenerateResult ImageGenerator::generate(const std::filesystem::path& folder, int count, std::uint64_t bytes,
                                        int tiffEvery)
{
    GenerateResult result;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot make " + folder.string() + ": " + ec.message();
        return result;
    }
    for (int i = 1; i <= count; ++i) {
        // With tiffEvery 3, images 3, 6, 9 and so on are TIFF; zero or less makes them all JPEG.
        const Format format = tiffEvery > 0 && i % tiffEvery == 0 ? Format::Tiff : Format::Jpeg;
        const std::string picture = encodedPicture(format, bytes);
        const std::string file = picture.empty() ? std::string() : padded(format, picture, bytes);
        if (file.empty()) {
            result.error = std::string("cannot encode a ") + formatName(format) + " picture of "
                           + std::to_string(bytes) + " bytes (is Qt's image format plugin installed?)";
            return result;
        }
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.%s", i, format == Format::Jpeg ? "jpg" : "tif");
        const std::filesystem::path path = folder / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        // Closing flushes the buffer, so the check after it also catches a write that fails only
        // then, as on a full disk.
        out.close();
        if (!out) {
            result.error = "cannot write " + path.string();
            return result;
        }
        // Listed only once fully written; after a later failure the result still names the files
        // made before it.
        result.images.push_back({path, bytes});
    }
    result.ok = true;
    return result;
}

} // namespace drive
