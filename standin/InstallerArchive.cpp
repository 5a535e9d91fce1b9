/*
 * Builds a zip archive in memory around a generated disk image. zip writes each entry's local
 * header and bytes while gathering a matching central directory, then appends that directory and
 * its end record. Entries are stored uncompressed and dates are fixed, so the same input gives the
 * same bytes. Sizes and offsets are 32-bit fields, and name lengths and entry counts 16-bit ones,
 * so input has to stay within those ranges.
 */
#include "standin/InstallerArchive.h"

#include "standin/RequestPaths.h"

#include <array>

namespace standin {
namespace {

// Zip numbers are little-endian, so the low byte goes first whatever the machine's own order.
void put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first: 0x04034b50 comes out as 50 4B 03 04, which starts with the letters PK.
void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// 1 January 2020, 12:00, in the MS-DOS form zip uses.
constexpr std::uint16_t kDosTime = 12 << 11;
// The year counts from 1980 in the top bits, then month, then day: 40 << 9 is 20480, plus 32 for
// January and 1 for the day gives 20513.
constexpr std::uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

} // namespace

// This is the CRC-32 that zip readers check; "123456789" gives 0xCBF43926.
std::uint32_t InstallerArchive::crc32(std::string_view bytes)
{
    // The table is built once, on the first call, and the language makes that initialisation
    // thread-safe.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string InstallerArchive::zip(const std::vector<Entry>& entries)
{
    std::string out;
    std::string central;
    for (const auto& e : entries) {
        // Taken before the local header is written, because the central directory must point at
        // that header and not at the data.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(e.bytes);
        const auto size = static_cast<std::uint32_t>(e.bytes.size());
        const auto nameLength = static_cast<std::uint16_t>(e.name.size());

        put32(out, 0x04034b50);  // local file header
        put16(out, 10);          // version needed: 1.0, stored
        put16(out, 0);           // flags
        put16(out, 0);           // method: stored
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        // Compressed and uncompressed size are the same number, as the bytes are stored as they
        // are.
        put32(out, size);
        put32(out, size);
        put16(out, nameLength);
        put16(out, 0);
        out += e.name;
        out += e.bytes;

        put32(central, 0x02014b50);  // central directory header
        // The high byte 3 names Unix as the host, which lets readers take the file mode from the
        // external attributes below.
        put16(central, (3 << 8) | 20);  // made by: Unix, 2.0
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameLength);
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // The Unix mode sits in the upper 16 bits of this field.
        put32(central, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
        put32(central, offset);
        central += e.name;
    }
    // Must be read before the directory is appended, since the end record gives the directory's
    // starting position.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);  // end of central directory
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are equal in a
    // single-part file.
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put16(out, static_cast<std::uint16_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

std::string InstallerArchive::diskImage(std::size_t size)
{
    // A stand-in image: a recognisable header, then a fixed byte pattern. It
    // only has to arrive intact; nothing mounts it.
    std::string image = "PLINTHWAY STAND-IN DISK IMAGE\n";
    image.reserve(size);
    std::uint32_t state = 0x2545F491u;
    // Shifts and exclusive-ors step a 32-bit state that never reaches zero from a nonzero start.
    // The start is constant, so a shorter image is always a prefix of a longer one.
    while (image.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image += static_cast<char>(state & 0xFF);
    }
    // This matters only when size is below the 30 bytes of the header text: a size of 10 keeps
    // just its first 10 characters.
    image.resize(size);
    return image;
}

// The archive is larger than imageSize, which counts only the image inside it and not the zip
// records.
std::string InstallerArchive::build(std::size_t imageSize)
{
    return zip({Entry{std::string(paths::kInstallerImageName), diskImage(imageSize)}});
}

} // namespace standin
