/*
 * Converts between UTF-8 bytes and code points, keeping each character's place in the bytes.
 * decodeUtf8At() does the checking for one position; decodeUtf8() repeats it forwards, stepping by
 * the length it reports, and lastUtf8Char() uses it to step backwards. Malformed input is not an
 * error: it yields one-byte characters.
 */
#include "framework/private/Utf8.h"

#include <QChar>

namespace framework::detail {

namespace {

int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; likewise
    // 0xF5 and above, below, would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

Utf8Char decodeUtf8At(std::string_view text, std::size_t offset)
{
    const auto lead = static_cast<unsigned char>(text[offset]);
    const int length = sequenceLength(lead);
    bool ok = length > 0 && offset + static_cast<std::size_t>(length) <= text.size();
    char32_t code = 0;
    if (ok) {
        // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3, the mask 0xFF
        // >> 4 = 0x0F and the start value 2; the next bytes make it 0x82, then 0x20AC.
        code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length && ok; ++k) {
            const auto next = static_cast<unsigned char>(text[offset + static_cast<std::size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
                   || (code >= 0xD800 && code <= 0xDFFF)))
            ok = false;
    }
    if (ok)
        return {code, offset, static_cast<std::size_t>(length), true};
    // Consumes one byte whatever the lead promised, so a walk always advances and tries the very
    // next byte afresh.
    return {static_cast<char32_t>(0xDC00 + lead), offset, 1, false};
}

Utf8Char lastUtf8Char(std::string_view text, std::size_t end)
{
    // A lead byte up to four bytes back whose well-formed character ends
    // right here; a character that begins at a lead byte is one in a walk
    // from the start too, since no character spans a lead byte.
    const std::string_view head = text.substr(0, end);
    // Decoding sees head, not text, so a sequence cut off by `end` counts as malformed.
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto byte = static_cast<unsigned char>(head[end - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const Utf8Char c = decodeUtf8At(head, end - back);
        if (c.wellFormed && c.length == back)
            return c;
        break;
    }
    // With E2 82 and end 2, the lead wants three bytes and fails, so the last byte stands alone as
    // 0xDC82.
    return decodeUtf8At(head, end - 1);
}

std::vector<Utf8Char> decodeUtf8(std::string_view text)
{
    std::vector<Utf8Char> chars;
    // No character is shorter than a byte, so the vector never has to grow.
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        chars.push_back(decodeUtf8At(text, i));
        i += chars.back().length;
    }
    return chars;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

char32_t foldCase(char32_t code)
{
    return QChar::toCaseFolded(code);
}

bool isWhiteSpace(char32_t code)
{
    return QChar::isSpace(code);
}

} // namespace framework::detail
