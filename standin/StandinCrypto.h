#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The few primitives the storage signature and the object store need, on top
// of OpenSSL's libcrypto.
class StandinCrypto final {
public:
    StandinCrypto() = delete;

    static std::string base64Encode(std::string_view bytes);
    // Strict: padding required, no line breaks, nothing outside the alphabet.
    static std::optional<std::string> base64Decode(std::string_view text);

    static std::string hmacSha1(std::string_view key, std::string_view data);
    static std::string md5Hex(std::string_view data);

    // Cryptographically random bytes; the secret key and unique names use them.
    static std::string randomBytes(std::size_t count);
    // A random text of letters and digits.
    static std::string randomToken(std::size_t length);
};

} // namespace standin
