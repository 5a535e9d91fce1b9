#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace framework::detail {

// One character of a UTF-8 text with where it lies in the bytes. A byte that
// is not part of a well-formed sequence becomes a character of its own, coded
// as a lone surrogate (0xDC00 + byte): it then only ever matches that same
// byte, and every text comes back byte-for-byte however it was written.
struct Utf8Char final {
    char32_t code = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool wellFormed = true;
};

std::vector<Utf8Char> decodeUtf8(std::string_view text);
// The character that begins at offset (which must lie within text).
Utf8Char decodeUtf8At(std::string_view text, std::size_t offset);
// The last character of the text's first `end` bytes (end above 0), as the
// walk of decodeUtf8 would give it.
Utf8Char lastUtf8Char(std::string_view text, std::size_t end);
void appendUtf8(std::string& out, char32_t code);

// Simple (one-to-one) case folding, so that positions in the folded text are
// positions in the original.
char32_t foldCase(char32_t code);
bool isWhiteSpace(char32_t code);

} // namespace framework::detail
