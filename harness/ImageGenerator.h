#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace drive {

struct GeneratedImage final {
    std::filesystem::path path;
    std::uint64_t bytes = 0;
};

struct GenerateResult final {
    bool ok = false;
    std::string error;
    std::vector<GeneratedImage> images;
};

// Writes real JPEG and TIFF files of an exact size. The picture is noise, so
// that it encodes to about the size asked for (a smooth picture would shrink
// to almost nothing); what the encoder leaves short is made up with noise the
// file formats skip: comment segments in a JPEG, bytes after the last
// directory in a TIFF. Every file differs from every other in that padding,
// while one encoded picture serves all files of a size and type.
class ImageGenerator final {
public:
    explicit ImageGenerator(std::uint64_t seed = 0x5eed);
    ImageGenerator(const ImageGenerator&) = delete;
    ImageGenerator& operator=(const ImageGenerator&) = delete;

    // `count` images of `bytes` each into `folder`; every `tiffEvery`-th one
    // (counting from 1) is a TIFF, 0 makes none.
    GenerateResult generate(const std::filesystem::path& folder, int count, std::uint64_t bytes, int tiffEvery);

    enum class Format { Jpeg, Tiff };
    // One picture of the format that encodes to at most `maxBytes` and to not
    // much less; empty when the encoder is missing.
    std::string encodedPicture(Format format, std::uint64_t maxBytes);
    // The encoded picture grown to exactly `bytes` with this file's noise.
    std::string padded(Format format, const std::string& picture, std::uint64_t bytes);

private:
    std::string encodeNoise(Format format, int width, int height);
    void fillNoise(char* data, std::size_t size);

    std::uint64_t state_;
    std::map<std::pair<Format, std::uint64_t>, std::string> pictures_;
};

} // namespace drive
