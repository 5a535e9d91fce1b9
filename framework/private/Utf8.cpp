#include "framework/private/Utf8.h"

#include <QChar>

namespace framework::detail {

namespace {

int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::vector<Utf8Char> decodeUtf8(std::string_view text)
{
    std::vector<Utf8Char> chars;
    chars.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = sequenceLength(lead);
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        char32_t code = 0;
        if (ok) {
            code = length == 1 ? lead : lead & (0xFF >> (length + 1));
            for (int k = 1; k < length && ok; ++k) {
                const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
                ok = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not characters.
            if (ok && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
                       || (code >= 0xD800 && code <= 0xDFFF)))
                ok = false;
        }
        if (ok) {
            chars.push_back({code, i, static_cast<std::size_t>(length), true});
            i += static_cast<std::size_t>(length);
        } else {
            chars.push_back({static_cast<char32_t>(0xDC00 + lead), i, 1, false});
            ++i;
        }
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
