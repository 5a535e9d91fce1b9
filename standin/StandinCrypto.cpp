/*
 * Turns bytes into base64 text and back, and computes HMAC-SHA1, MD5 and random values through
 * libcrypto. The functions keep no state of their own, so they can be called in any order.
 * Malformed base64 comes back as an empty optional, while a failure inside libcrypto is thrown as
 * std::runtime_error. randomToken() draws its raw material from randomBytes() and maps it to
 * letters and digits.
 */
#include "standin/StandinCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace standin {
namespace {

// A character's position here is its 6-bit value, so encoding indexes into this text and decoding
// searches it.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
    const auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

} // namespace

std::string StandinCrypto::base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto v = static_cast<unsigned>((static_cast<unsigned char>(bytes[i]) << 16)
                                             | (static_cast<unsigned char>(bytes[i + 1]) << 8)
                                             | static_cast<unsigned char>(bytes[i + 2]));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three and "=": "M" becomes
    // "TQ==" and "Ma" becomes "TWE=". Empty input gives empty text.
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const auto v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i]) << 16);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const auto v = static_cast<unsigned>((static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> StandinCrypto::base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> v{};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // Padding counts only as the third or fourth character of the last group; elsewhere
            // '=' goes on to the alphabet search, which does not find it.
            if (c == '=' && last && k >= 2) {
                ++padding;
                v[static_cast<std::size_t>(k)] = 0;
                continue;
            }
            // Nothing but padding may follow padding, so "TQ=A" is refused.
            if (padding > 0)
                return std::nullopt;
            v[static_cast<std::size_t>(k)] = base64Value(c);
            if (v[static_cast<std::size_t>(k)] < 0)
                return std::nullopt;
        }
        // For "TWE=" the values 19, 22, 4 and 0 make 0x4D6100; the one padding character drops the
        // lowest byte and leaves "Ma".
        const unsigned bits = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12)
                              | (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
        out += static_cast<char>((bits >> 16) & 0xFF);
        if (padding < 2)
            out += static_cast<char>((bits >> 8) & 0xFF);
        if (padding < 1)
            out += static_cast<char>(bits & 0xFF);
    }
    return out;
}

std::string StandinCrypto::hmacSha1(std::string_view key, std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), digest.data(), &length))
        throw std::runtime_error("HMAC-SHA1 failed");
    // The result is the raw digest, 20 bytes for SHA-1, not hex text.
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string StandinCrypto::md5Hex(std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr))
        throw std::runtime_error("MD5 failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string StandinCrypto::randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    // RAND_bytes reports success with 1 only; on any other result the buffer must not go out as
    // random.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes available");
    return out;
}

std::string StandinCrypto::randomToken(std::size_t length)
{
    static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(length);
    // 248 is the largest multiple of 62 below 256, so every character is equally likely.
    while (out.size() < length) {
        // Each round draws as many bytes as the whole token needs. Bytes of 248 and above are
        // skipped, so a further round may follow, and the length check below keeps that round from
        // adding too much.
        for (const char b : randomBytes(length)) {
            const auto v = static_cast<unsigned char>(b);
            if (v < 248 && out.size() < length)
                out += kChars[v % kChars.size()];
        }
    }
    return out;
}

} // namespace standin
