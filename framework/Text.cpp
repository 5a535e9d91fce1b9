/*
 * Provides string functions over UTF-8 text: search, replace, split, trim, case, numbers, and URL
 * and Base64 coding. Positions are counted in characters from 1, with 0 for not found, while the
 * functions ending in B work on bytes and match exactly. The other searches ignore case:
 * foldedChars folds the needle once, and findFolded runs it along the text and returns byte
 * offsets to cut at. Number parsing starts in leadingNumber, which marks the span that ValDouble
 * and ValInt64 convert.
 */
#include "framework/Text.h"

#include "framework/private/Utf8.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace framework {

using detail::Utf8Char;

namespace {

constexpr std::size_t npos = std::string::npos;

// Searches and comparisons that ignore case fold one character at a time as
// they go, and make no folded copy of the text: a reply may be 16 MiB, and a
// copy of it per search, at several bytes per character, held the interface
// thread for a good part of a second.

// A character as searches compare it: case-folded, with the bytes it takes.
struct FoldedChar final {
    char32_t code = 0;
    // Bytes taken in the text, not by the folded form; the two can differ.
    std::size_t length = 0;
};

FoldedChar foldedAt(std::string_view text, std::size_t offset)
{
    // The offset must lie inside the text; callers test it first.
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80)
        return {byte >= 'A' && byte <= 'Z' ? static_cast<char32_t>(byte + ('a' - 'A')) : byte, 1};
    const Utf8Char c = detail::decodeUtf8At(text, offset);
    return {c.wellFormed ? detail::foldCase(c.code) : c.code, c.length};
}

// What is looked for, folded once.
std::vector<char32_t> foldedChars(std::string_view text)
{
    std::vector<char32_t> chars;
    for (std::size_t offset = 0; offset < text.size();) {
        const FoldedChar c = foldedAt(text, offset);
        chars.push_back(c.code);
        offset += c.length;
    }
    return chars;
}

// The byte offset after `count` characters from `from`, npos when the text
// has fewer.
std::size_t skipChars(std::string_view text, std::size_t from, std::size_t count)
{
    std::size_t offset = from;
    for (std::size_t i = 0; i < count; ++i) {
        // Tested before each step, so skipping exactly to the end is allowed: in "abc", 3
        // characters give offset 3 and 4 give npos.
        if (offset >= text.size())
            return npos;
        offset += foldedAt(text, offset).length;
    }
    return offset;
}

// Whether a word of eight bytes holds the byte `value`.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
bool holdsByte(std::uint64_t word, unsigned char value)
{
    // XOR turns each byte equal to value into zero. Subtracting one from it sets its top bit,
    // while ~x discards bytes whose top bit was already set. For value 0x61, a byte 0x61 becomes
    // 0x00 and then 0xFF, so its 0x80 bit survives. A borrow can start only at a zero byte, so the
    // yes or no answer is right.
    const std::uint64_t x = word ^ (kOnes * value);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// A match of the folded needle in text, at or after the byte offset `from`:
// its first and past-last byte, and how many characters lie between `from`
// and its start.
struct Match final {
    std::size_t begin = npos;
    std::size_t end = npos;
    std::size_t charsBefore = 0;
    bool found() const { return begin != npos; }
};

Match findFolded(std::string_view text, std::size_t from, const std::vector<char32_t>& needle)
{
    // An empty needle matches where the search starts; front() below needs at least one character.
    if (needle.empty())
        return {from, from, 0};
    const char32_t first = needle.front();
    // Bytes below 0x80 are whole characters that fold to themselves or to
    // their small letter, so runs of them that cannot begin a match are
    // passed over eight at a time. A byte from 0x80 up may begin a character
    // that folds to an ASCII letter (KELVIN SIGN to k): it always stops the run.
    const bool asciiFirst = first < 0x80;
    const auto lower = static_cast<unsigned char>(asciiFirst ? first : 0);
    // The needle is already folded, so the capital has to be looked for as well: for 'k' (0x6B)
    // this is 'K' (0x4B).
    const auto upper = static_cast<unsigned char>(lower >= 'a' && lower <= 'z' ? lower - ('a' - 'A') : lower);
    std::size_t chars = 0;
    std::size_t offset = from;
    while (offset < text.size()) {
        while (offset + 8 <= text.size()) {
            std::uint64_t word = 0;
            // memcpy reads the word at any alignment. The loop condition keeps all eight bytes
            // inside the text, and a shorter tail is taken one character at a time.
            std::memcpy(&word, text.data() + offset, sizeof word);
            if ((word & kHighBits) != 0 || (asciiFirst && (holdsByte(word, lower) || holdsByte(word, upper))))
                break;
            offset += 8;
            // No byte of the word has its top bit set, so eight bytes are eight characters.
            chars += 8;
        }
        // The eight-byte steps can end exactly at the end of the text, where foldedAt must not
        // read.
        if (offset >= text.size())
            break;
        const FoldedChar c = foldedAt(text, offset);
        if (c.code == first) {
            std::size_t at = offset + c.length;
            std::size_t matched = 1;
            // Compares character by character with separate offsets, since the match may take a
            // different number of bytes than the needle did.
            while (matched < needle.size() && at < text.size()) {
                const FoldedChar next = foldedAt(text, at);
                if (next.code != needle[matched])
                    break;
                at += next.length;
                ++matched;
            }
            if (matched == needle.size())
                return {offset, at, chars};
        }
        // After a failed try the search moves on by one character only. Looking for "aab" in
        // "aaab", the try at 0 fails on its third character and the one at 1 succeeds.
        offset += c.length;
        ++chars;
    }
    return {};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading decimal number of a text, as the span of its characters.
struct NumberSpan final {
    std::string_view text;  // sign, digits, fraction, exponent; empty when none
    bool negative = false;
    std::string_view integerDigits;
    bool hasExponent = false;
};

NumberSpan leadingNumber(std::string_view text)
{
    // For " -12.5e3x" the text becomes "-12.5e3", the integer digits "12", and both flags are set.
    // Blanks before the number are skipped and whatever follows it is ignored.
    NumberSpan span;
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        span.negative = text[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    span.integerDigits = text.substr(intStart, i - intStart);
    std::size_t digits = i - intStart;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        // The point belongs to the number when a digit stands on either side, so "5." and ".5" are
        // taken whole while a lone "." is not.
        if (j - i - 1 > 0 || digits > 0) {
            digits += j - i - 1;
            i = j;
        }
    }
    // A sign or point without digits is no number, and the empty span tells callers so.
    if (digits == 0)
        return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // An exponent needs at least one digit; in "1e" or "1e+" the number ends before the
        // letter.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
            span.hasExponent = true;
        }
    }
    span.text = text.substr(start, i - start);
    return span;
}

std::string trimmed(std::string_view text, bool left, bool right)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Malformed bytes stop the trimming on either side, so they are kept.
    if (left)
        while (begin < end) {
            const Utf8Char c = detail::decodeUtf8At(text, begin);
            if (!c.wellFormed || !detail::isWhiteSpace(c.code))
                break;
            begin += c.length;
        }
    if (right)
        while (end > begin) {
            const Utf8Char c = detail::lastUtf8Char(text, end);
            // The offset test keeps the last character from reaching back over what the left side
            // has already removed.
            if (!c.wellFormed || !detail::isWhiteSpace(c.code) || c.offset < begin)
                break;
            end = c.offset;
        }
    return std::string(text.substr(begin, end - begin));
}

template <class Map>
std::string mapCase(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    for (const auto& c : detail::decodeUtf8(text)) {
        // Each character maps to one character, though its byte length may change. Malformed bytes
        // are copied as they are.
        if (c.wellFormed)
            detail::appendUtf8(out, map(c.code));
        else
            out.append(text.substr(c.offset, c.length));
    }
    return out;
}

std::string replaced(std::string_view text, std::string_view find, std::string_view replacement, bool all)
{
    // An empty needle would match at copiedTo without moving it, and the loop below would not end.
    if (find.empty())
        return std::string(text);
    const std::vector<char32_t> needle = foldedChars(find);
    std::string out;
    std::size_t copiedTo = 0;
    while (true) {
        const Match match = findFolded(text, copiedTo, needle);
        if (!match.found())
            break;
        out.append(text.substr(copiedTo, match.begin - copiedTo));
        out.append(replacement);
        // Searching resumes behind the match in the source, so the replacement is not searched
        // itself: "a" to "aa" in "aba" gives "aabaa".
        copiedTo = match.end;
        if (!all)
            break;
    }
    out.append(text.substr(copiedTo));
    return out;
}

std::string fixed(double value, int decimals)
{
    // Room for the 309 integer digits of the largest double, a sign and some decimals. A result
    // that does not fit comes back as "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string("0");
}

void stripTrailingZeros(std::string& digits, std::size_t keep)
{
    while (digits.size() > keep && digits.back() == '0')
        digits.pop_back();
}

std::string groupThousands(const std::string& digits)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: in "1234567"
        // before index 1 and index 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

} // namespace

const std::string& EndOfLine()
{
    static const std::string eol = "\n";
    return eol;
}

std::string Trim(std::string_view text)
{
    return trimmed(text, true, true);
}

std::string LTrim(std::string_view text)
{
    return trimmed(text, true, false);
}

std::string RTrim(std::string_view text)
{
    return trimmed(text, false, true);
}

int InStr(std::string_view text, std::string_view find)
{
    return InStr(1, text, find);
}

int InStr(int start, std::string_view text, std::string_view find)
{
    // A start below 1 is treated as 1.
    const std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    const std::size_t offset = skipChars(text, 0, from);
    if (offset == npos)
        return 0;
    const Match match = findFolded(text, offset, foldedChars(find));
    // The match counts characters from the start position, so the skipped ones are added back:
    // InStr(3, "héllo", "L") skips 2, finds 0 before the match and returns 3.
    return match.found() ? static_cast<int>(from + match.charsBefore + 1) : 0;
}

bool Contains(std::string_view text, std::string_view find)
{
    // An empty find is contained in every text.
    return findFolded(text, 0, foldedChars(find)).found();
}

bool Equals(std::string_view a, std::string_view b)
{
    // Spares the folding for identical texts. Different sizes prove nothing, because characters
    // equal after folding may take different numbers of bytes.
    if (a.size() == b.size() && a == b)
        return true;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const FoldedChar x = foldedAt(a, i);
        const FoldedChar y = foldedAt(b, j);
        if (x.code != y.code)
            return false;
        i += x.length;
        j += y.length;
    }
    // Both texts must be used up, or "ab" would equal "abc".
    return i == a.size() && j == b.size();
}

std::string Uppercase(std::string_view text)
{
    return mapCase(text, [](char32_t c) { return QChar::toUpper(c); });
}

std::string Lowercase(std::string_view text)
{
    return mapCase(text, [](char32_t c) { return QChar::toLower(c); });
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement)
{
    return replaced(text, find, replacement, true);
}

std::string Replace(std::string_view text, std::string_view find, std::string_view replacement)
{
    return replaced(text, find, replacement, false);
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter)
{
    std::vector<std::string> fields;
    // An empty text has no fields, not one empty field, so CountFields gives 0 for it.
    if (text.empty())
        return fields;
    // Without a delimiter each character becomes a field of its own.
    if (delimiter.empty()) {
        for (std::size_t offset = 0; offset < text.size();) {
            const std::size_t length = detail::decodeUtf8At(text, offset).length;
            fields.emplace_back(text.substr(offset, length));
            offset += length;
        }
        return fields;
    }
    // The delimiter matches in either case: "1X2x3" split at "x" gives "1", "2" and "3".
    const std::vector<char32_t> needle = foldedChars(delimiter);
    std::size_t begin = 0;
    while (true) {
        const Match match = findFolded(text, begin, needle);
        if (!match.found()) {
            // The rest is a field even when empty, so "a,,b," yields "a", "", "b" and "".
            fields.emplace_back(text.substr(begin));
            return fields;
        }
        fields.emplace_back(text.substr(begin, match.begin - begin));
        begin = match.end;
    }
}

int CountFields(std::string_view text, std::string_view delimiter)
{
    return static_cast<int>(Split(text, delimiter).size());
}

std::string NthField(std::string_view text, std::string_view delimiter, int index)
{
    // Splits the whole text on each call; a loop over many fields does better with one Split. An
    // index outside 1 to the field count gives an empty string.
    const auto fields = Split(text, delimiter);
    if (index < 1 || static_cast<std::size_t>(index) > fields.size())
        return {};
    return fields[static_cast<std::size_t>(index - 1)];
}

std::string Join(const std::vector<std::string>& fields, std::string_view delimiter)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(delimiter);
        out.append(fields[i]);
    }
    return out;
}

int InStrB(std::string_view text, std::string_view find)
{
    // Counts bytes: "!" in "é!" is at 3 here but at 2 for InStr, as é takes two bytes. An empty
    // find gives 1.
    const std::size_t at = text.find(find);
    return at == npos ? 0 : static_cast<int>(at + 1);
}

std::string ReplaceAllB(std::string_view text, std::string_view find, std::string_view replacement)
{
    // As in replaced(), an empty find would match at the same place without end.
    if (find.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(find, from)) != npos; from = at + find.size()) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
    }
    out.append(text.substr(from));
    return out;
}

std::vector<std::string> SplitB(std::string_view text, std::string_view delimiter)
{
    std::vector<std::string> fields;
    if (text.empty())
        return fields;
    // Single bytes here, so a character of several bytes is cut apart, unlike in Split.
    if (delimiter.empty()) {
        for (char c : text)
            fields.emplace_back(1, c);
        return fields;
    }
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(delimiter, from)) != npos; from = at + delimiter.size())
        fields.emplace_back(text.substr(from, at - from));
    fields.emplace_back(text.substr(from));
    return fields;
}

std::vector<std::string_view> SplitLineViews(std::string_view text)
{
    // The views point into text, which must outlive them and stay unchanged; SplitLines makes
    // copies instead.
    std::vector<std::string_view> lines;
    // Without a CR every line end is an LF, found by the fast search.
    const bool onlyLf = text.find('\r') == std::string_view::npos;
    std::size_t begin = 0;
    // A line end at the very end adds no empty line: "a\n" gives one line and "a\n\n" gives "a"
    // and "".
    while (begin < text.size()) {
        std::size_t end = begin;
        if (onlyLf)
            end = text.find('\n', begin);
        else
            while (end < text.size() && text[end] != '\n' && text[end] != '\r')
                ++end;
        // The fast search reports a missing line end as npos, the byte loop as the text's size.
        if (end == std::string_view::npos || end == text.size()) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
        // CR followed by LF is one line end, so "a\r\nb\rc" is three lines.
        if (text[end] == '\r' && begin < text.size() && text[begin] == '\n')
            ++begin;
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    const std::vector<std::string_view> views = SplitLineViews(text);
    return {views.begin(), views.end()};
}

namespace {

template <typename Line>
std::string joinLines(const std::vector<Line>& lines)
{
    const std::string& eol = EndOfLine();
    // Adding up the size first lets the result be built in one allocation. Each line gets a line
    // end, the last one too.
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + eol.size();
    std::string out;
    out.reserve(size);
    for (const auto& line : lines) {
        out.append(line);
        out.append(eol);
    }
    return out;
}

} // namespace

std::string JoinLines(const std::vector<std::string>& lines)
{
    return joinLines(lines);
}

std::string JoinLineViews(const std::vector<std::string_view>& lines)
{
    return joinLines(lines);
}

std::string NormalizeLineEnds(std::string_view text)
{
    const std::string& eol = EndOfLine();
    // Files this program wrote hold its own line end only: one copy.
    if (eol == "\n" && text.find('\r') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (const std::string_view line : SplitLineViews(text)) {
        out.append(line);
        out.append(eol);
    }
    // SplitLineViews keeps no trace of whether the text ended with a line end.
    const bool endsWithLineEnd = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    // Takes back the line end added after an unfinished last line: "a\r\nb" is built as "a\nb\n"
    // and returned as "a\nb".
    if (!endsWithLineEnd && !out.empty())
        out.resize(out.size() - eol.size());
    return out;
}

int Len(std::string_view text)
{
    return static_cast<int>(detail::decodeUtf8(text).size());
}

std::string Mid(std::string_view text, int start, int count)
{
    const auto chars = detail::decodeUtf8(text);
    // A start below 1 counts as 1 and does not shorten the count: Mid("abc", 0, 2) is "ab".
    const std::size_t first = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
    if (first >= chars.size() || count <= 0)
        return {};
    // Widening to size_t before adding matters, because the two-argument Mid passes the largest
    // int as count.
    const std::size_t last = std::min(chars.size(), first + static_cast<std::size_t>(count));
    const std::size_t begin = chars[first].offset;
    // Cuts after the last wanted character's bytes. Mid("héllo", 2, 3) has first 1 and last 4,
    // hence bytes 1 to 5, "éll".
    const std::size_t end = chars[last - 1].offset + chars[last - 1].length;
    return std::string(text.substr(begin, end - begin));
}

std::string Mid(std::string_view text, int start)
{
    return Mid(text, start, std::numeric_limits<int>::max());
}

std::string Left(std::string_view text, int count)
{
    return Mid(text, 1, count);
}

std::string Right(std::string_view text, int count)
{
    const int length = Len(text);
    if (count <= 0)
        return {};
    // Asking for more than there is gives the whole text. Otherwise Right("abcde", 2) starts at 5
    // - 2 + 1 = 4 and gives "de".
    return Mid(text, count >= length ? 1 : length - count + 1, count);
}

double Val(std::string_view text)
{
    return ValDouble(text);
}

double ValDouble(std::string_view text)
{
    const NumberSpan span = leadingNumber(text);
    if (span.text.empty())
        return 0.0;
    std::string_view digits = span.text;
    // std::from_chars accepts a leading minus but no plus.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell which by the magnitude's
        // decimal exponent, from the significant integer digits and the exponent.
        const auto intDigits = span.integerDigits.find_first_not_of('0');
        std::int64_t magnitude = intDigits == npos ? 0 : static_cast<std::int64_t>(span.integerDigits.size() - intDigits);
        if (span.hasExponent) {
            const auto e = span.text.find_first_of("eE");
            // The clamp keeps the sum far from overflow, whatever exponent is written. "1e400"
            // gives 1 + 400 = 401 and so the largest double; "1e-400" gives -399 and so zero.
            magnitude += std::clamp<std::int64_t>(ValInt64(span.text.substr(e + 1)), -100000, 100000);
        }
        const double limit = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
        return span.negative ? -limit : limit;
    }
    return value;
}

std::int64_t ValInt64(std::string_view text)
{
    const NumberSpan span = leadingNumber(text);
    if (span.text.empty())
        return 0;
    // With an exponent the integer digits alone do not give the value: "1.5e3" is 1500. ValDouble
    // calls back only with the exponent's sign and digits, so the recursion ends there.
    if (span.hasExponent)
        return toInt64(ValDouble(text));
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    // The fraction is left out, so "12.9" gives 12.
    for (char c : span.integerDigits) {
        const int digit = c - '0';
        // Negative numbers are built downwards, because the lowest value has no positive
        // counterpart.
        if (span.negative) {
            // Tests before multiplying, as signed overflow is undefined. At -922337203685477580 a
            // further digit 8 still fits and gives exactly the minimum, while a 9 returns it as
            // the limit.
            if (value < (min + digit) / 10)
                return min;
            value = value * 10 - digit;
        } else {
            if (value > (max - digit) / 10)
                return max;
            value = value * 10 + digit;
        }
    }
    return value;
}

std::int32_t ValInt32(std::string_view text)
{
    // Values beyond 32 bits stop at the nearest limit: "3000000000" gives 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ValInt64(text), std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t toInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; everything at or above it saturates.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    // The cast drops the fraction towards zero, -2.9 to -2. It is undefined for NaN and values out
    // of range, hence the tests above.
    return static_cast<std::int64_t>(value);
}

std::int32_t toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // Saturating from the limit itself also covers fractions just above it, such as 2147483647.5.
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::string Str(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0.0)
        return "0";
    const double magnitude = std::fabs(value);
    // From eight integer digits up, all of them are written and the fraction is rounded away.
    if (magnitude >= 1e7)
        return fixed(value, 0);
    // Round to 7 significant digits, then drop the zeros that rounding left.
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // For 1234.5678 the exponent is 3, so 3 decimals remain and the text is "1234.568". For 0.05
    // it is -2, giving 8 decimals that are then stripped back to "0.05".
    const int decimals = std::clamp(6 - exponent, 0, 30);
    std::string text = fixed(value, decimals);
    // Only zeros behind a point may go; without this test 1000000 would lose its own.
    if (text.find('.') != npos) {
        stripTrailingZeros(text, 0);
        if (text.back() == '.')
            text.pop_back();
    }
    // A tiny negative value can round to zero at 30 decimals, leaving "-0" after the stripping.
    if (text == "-0" || text.empty())
        return "0";
    return text;
}

std::string Format(double value, std::string_view mask)
{
    const std::size_t numberStart = mask.find_first_of("#0,.");
    // A mask without a number part is returned as it stands, and the value is not used.
    if (numberStart == npos)
        return std::string(mask);
    std::size_t numberEnd = numberStart;
    while (numberEnd < mask.size() && std::string_view("#0,.").find(mask[numberEnd]) != npos)
        ++numberEnd;
    // The first run of mask characters is the number; text around it is copied. With "$#,##0.00",
    // 1234.5 has prefix "$", is rounded to "1234.50" and comes out as "$1,234.50".
    const std::string_view prefix = mask.substr(0, numberStart);
    const std::string_view number = mask.substr(numberStart, numberEnd - numberStart);
    const std::string_view suffix = mask.substr(numberEnd);

    const std::size_t point = number.find('.');
    const std::string_view integerMask = number.substr(0, point);
    const std::string_view fractionMask = point == npos ? std::string_view{} : number.substr(point + 1);
    const bool grouping = integerMask.find(',') != npos;
    // Each 0 demands a digit, wherever it stands among the integer places; # demands none.
    const auto minIntegerDigits = static_cast<std::size_t>(std::count(integerMask.begin(), integerMask.end(), '0'));
    const auto maxDecimals = static_cast<int>(std::count_if(fractionMask.begin(), fractionMask.end(),
                                                            [](char c) { return c == '0' || c == '#'; }));
    const auto minDecimals = static_cast<std::size_t>(std::count(fractionMask.begin(), fractionMask.end(), '0'));

    if (!std::isfinite(value))
        return std::string(prefix) + Str(value) + std::string(suffix);

    // Rounds the magnitude only; the sign is decided at the end, once it is known whether anything
    // but zeros is left.
    const std::string rounded = fixed(std::fabs(value), maxDecimals);
    const std::size_t dot = rounded.find('.');
    std::string integerDigits = rounded.substr(0, dot);
    std::string fractionDigits = dot == npos ? std::string{} : rounded.substr(dot + 1);
    // Drops the zeros that # places leave open: 2.5 under "0.0##" is "2.500" first and then "2.5".
    stripTrailingZeros(fractionDigits, minDecimals);
    const bool isZero = integerDigits.find_first_not_of('0') == npos && fractionDigits.find_first_not_of('0') == npos;

    // A lone zero is shown only if the mask asks for it: 0.5 gives ".5" under "#.##" and "0.5"
    // under "0.##".
    if (integerDigits == "0")
        integerDigits.clear();
    if (integerDigits.size() < minIntegerDigits)
        integerDigits.insert(0, minIntegerDigits - integerDigits.size(), '0');
    // Comes after the padding, so that filled-in zeros are grouped too: 12 under "0,000" becomes
    // "0012" and then "0,012".
    if (grouping)
        integerDigits = groupThousands(integerDigits);

    std::string text = integerDigits;
    if (!fractionDigits.empty())
        text += "." + fractionDigits;
    // Zero under a mask of # places alone would otherwise show nothing.
    if (text.empty())
        text = "0";
    // No minus for a value that rounds to zero: -0.004 under "0.00" is "0.00". Otherwise it stands
    // behind the prefix, as in "$-5".
    if (value < 0 && !isZero)
        text.insert(0, "-");
    return std::string(prefix) + text + std::string(suffix);
}

std::string EncodeURLComponent(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Must be unsigned: where char is signed, a byte from 0x80 up would be negative and give a
        // wrong index into hex. Bytes are escaped one by one, so é becomes "%C3%A9" and a space
        // "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string DecodeURLComponent(std::string_view text)
{
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a percent sign with two hex digits after it is decoded, "%41" to 4 * 16 + 1 = 65,
        // 'A'. Anything else, such as "%zz" or a cut-off "%4", is copied unchanged, and a plus
        // sign stays a plus.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string EncodeBase64(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::string DecodeBase64(std::string_view text)
{
    // Qt's default decoding skips characters outside the Base64 alphabet, so line breaks do no
    // harm and bad input raises no error. The result may hold any bytes, zeros included.
    return QByteArray::fromBase64(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).toStdString();
}

} // namespace framework
