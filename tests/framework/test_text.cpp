/*
 * Pins down the text helpers: reading and writing numbers, trimming, searching, splitting,
 * replacing, slicing and encoding. Most tests run a table of inputs and exact results through one
 * helper or a related group, so a new edge case is usually one more row. Positions count from 1,
 * and 0 means not found; texts are UTF-8, and bytes that do not form a character must survive
 * unchanged. The file also replaces the global operator new and delete, which lets one test
 * measure how many bytes a helper asks for while it works on a large text.
 */
#include "framework/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

using namespace framework;

namespace {

// What this thread asked of operator new while counting, for the tests that
// show a helper making no copy of a large text.
thread_local bool countingAllocations = false;
// Kept per thread so that allocations of other threads do not disturb the count. Both variables
// start from constants, so operator new can use them at any time without allocating itself.
thread_local std::size_t allocatedBytes = 0;

// Sums every request made during the work and subtracts nothing for memory given back, so the
// result is a total and not a peak. The work is already wrapped in its std::function before
// counting starts, so that wrapping is not counted.
std::size_t bytesAllocatedBy(const std::function<void()>& work)
{
    allocatedBytes = 0;
    countingAllocations = true;
    work();
    countingAllocations = false;
    return allocatedBytes;
}

} // namespace

// Replaces the allocator of the whole test program, not just of this file. It must take its memory
// from malloc, as using new here would call itself. A request for 0 bytes asks for 1, because
// malloc(0) may return null while operator new has to return a valid pointer.
void* operator new(std::size_t size)
{
    if (countingAllocations)
        allocatedBytes += size;
    if (void* memory = std::malloc(size > 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// Memory from the operator new above came from malloc, so it has to go back through free.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

// The compiler may choose this sized form, so it has to match the unsized one.
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr double maxDouble = std::numeric_limits<double>::max();
constexpr auto maxInt64 = std::numeric_limits<std::int64_t>::max();
constexpr auto minInt64 = std::numeric_limits<std::int64_t>::min();
constexpr auto maxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr auto minInt32 = std::numeric_limits<std::int32_t>::min();

} // namespace

// The reading skips leading white space and takes the longest start of the text that is a number.
// An exponent without digits is left off, so "1e+" gives 1, and a comma ends the number, so
// "1,234" gives 1. Text that starts with no number gives 0, a value too large stops at the largest
// double and one too small becomes 0.
TEST(ReadAsNumber, TakesTheLeadingDecimalNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1", 1},           {"1.0", 1},        {"01", 1},          {"1 expire soon", 1}, {"10", 10},
        {"1.5", 1.5},       {"  \t42", 42},    {"-2", -2},         {"+3", 3},            {".5", 0.5},
        {"-.25x", -0.25},   {"1e3", 1000},     {"2.5E-1", 0.25},   {"1e", 1},            {"1e+", 1},
        {"12abc", 12},      {"1,234", 1},      {"1.2.3", 1.2},     {"", 0},              {"abc", 0},
        {"Error 500", 0},   {"-", 0},          {".", 0},           {"1e999", maxDouble},
        {"-1e999", -maxDouble}, {"1e-999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ValDouble(c.text), c.value) << '"' << c.text << '"';
    }
}

// Digits after the point are cut, not rounded, so "-1.9" gives -1. A value outside the range stops
// at its nearest end: 2147483648 is read exactly in 64 bits but becomes 2147483647 in 32.
TEST(ReadAsNumber, IntegerReadingsSaturateAndCutTowardsZero)
{
    const struct {
        const char* text;
        std::int64_t as64;
        std::int32_t as32;
    } cases[] = {
        {"1234", 1234, 1234},
        {"-1.9", -1, -1},
        {"1e3", 1000, 1000},
        {"9223372036854775807", maxInt64, maxInt32},
        {"99999999999999999999", maxInt64, maxInt32},
        {"-99999999999999999999", minInt64, minInt32},
        {"2147483648", 2147483648LL, maxInt32},
        {"-2147483649", -2147483649LL, minInt32},
        {"1e30", maxInt64, maxInt32},
        {"-1e999", minInt64, minInt32},
        {"x", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValInt64(c.text), c.as64) << c.text;
        EXPECT_EQ(ValInt32(c.text), c.as32) << c.text;
    }

    EXPECT_EQ(toInt32(7.5), 7);
    EXPECT_EQ(toInt32(-7.5), -7);
    EXPECT_EQ(toInt32(1e20), maxInt32);
    EXPECT_EQ(toInt32(-1e20), minInt32);
    // In C++, converting NaN or an out-of-range double to an integer is undefined, so these inputs
    // need their own answer before any cast.
    EXPECT_EQ(toInt32(std::nan("")), 0);
    EXPECT_EQ(toInt64(1e300), maxInt64);
}

TEST(Trim, RemovesWhiteSpaceAtBothEndsOnly)
{
    // White space is judged by whole characters, not bytes. An em space is three bytes, so a stray
    // 0x83 after it is a separate broken byte that ends the trimming and keeps the em space before
    // it.
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {" \t a  b \r\n", "a  b"},
        {"\r\n\r\n1\r\n", "1"},
        {"\xC2\xA0x\xE3\x80\x80", "x"},  // no-break space and ideographic space
        {"   ", ""},
        {"", ""},
        {"\xFF \xFE", "\xFF \xFE"},  // bytes that are not UTF-8 are kept
        {" a \xE2\x80", "a \xE2\x80"},  // a cut-off character is no white space
        {"\xE2\x80\x83 x \xE2\x80\x83", "x"},  // em spaces
        {"x\xE2\x80\x83\x83", "x\xE2\x80\x83\x83"},
        {"\xE2\x80\x83", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(RTrim("  a  "), "  a");
}

TEST(Search, IgnoresLetterCaseAndCountsCharacters)
{
    EXPECT_EQ(InStr("An Error occurred", "error"), 4);
    EXPECT_EQ(InStr("UNSUCCESSFUL", "success"), 3);
    EXPECT_EQ(InStr("abc", "d"), 0);
    // The literal is split because a hex escape takes as many hex digits as follow; unsplit, the
    // letters b and c would become part of it.
    EXPECT_EQ(InStr("\xC3\xA4" "bc", "BC"), 2);  // "äbc": position in characters
    EXPECT_EQ(InStr("\xC3\x84RGER", "\xC3\xA4rger"), 1);  // Ä matches ä
    // The start only says where to begin looking. The result still counts from the beginning of
    // the text: searching from 3 finds the second "a" at 4.
    EXPECT_EQ(InStr(3, "abcabc", "A"), 4);
    EXPECT_EQ(InStr(9, "abc", "a"), 0);
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_TRUE(Contains("Please enter correct usename", "USENAME"));

    EXPECT_TRUE(Equals("true", "TRUE"));
    EXPECT_TRUE(Equals("\xC3\x84" "b", "\xC3\xA4" "B"));
    EXPECT_FALSE(Equals("true", "true "));
    EXPECT_FALSE(Equals("a", "b"));

    // Byte-exact search for paths.
    EXPECT_EQ(InStrB("/Users/Me/x.jpg", "/users/me"), 0);
    // "/Users" takes six characters, so the match begins at 7. Here letter case has to agree,
    // unlike in InStr.
    EXPECT_EQ(InStrB("/Users/Me/x.jpg", "/Me/"), 7);
}

// Search and comparison fold each character on its own (simple case folding),
// so a match may span other bytes than the text it was looked for with, and a
// byte that is not UTF-8 only ever matches itself.
TEST(Search, FoldsEachCharacterOnItsOwn)
{
    // These characters differ in byte length from what they fold to: the Kelvin sign has three
    // bytes and k has one. Code that takes the length of a match from the search text would cut in
    // the wrong place.
    const std::string kelvin = "\xE2\x84\xAA";   // KELVIN SIGN, folds to k
    const std::string longS = "\xC5\xBF";         // LATIN SMALL LETTER LONG S, folds to s
    const std::string capitalSharpS = "\xE1\xBA\x9E";
    const std::string sharpS = "\xC3\x9F";
    const std::string finalSigma = "\xCF\x82";
    const std::string capitalSigma = "\xCE\xA3";
    // Rows to keep in mind: "aab" in "aaab" needs a fresh try at 2 after a partial match at 1.
    // Sharp s folds to one character, so it never equals "ss". A lone lead byte matches a lone
    // lead byte, but not the first half of a complete character.
    const struct {
        std::string text;
        std::string find;
        int at;
    } searches[] = {
        {"An Error occurred", "ERROR", 4},
        {"aaab", "aab", 2},
        {"ab", "abc", 0},
        {"\xC3\xA4\xC3\xA4X", "x", 3},
        {"\xC3\x84RGER", "\xC3\xA4rger", 1},
        {kelvin + "elvin", "KEL", 1},
        {"Kelvin", kelvin, 1},
        {"mi" + longS + "t", "ST", 3},
        {"STRA" + capitalSharpS + "E", "stra" + sharpS + "e", 1},
        {"stra" + sharpS + "e", "STRASSE", 0},
        {"O" + capitalSigma, finalSigma, 2},
        {"a\xFF" "b", "\xFF" "B", 2},
        {"a\xC3", "\xC3", 2},
        {"\xC3\xA4", "\xC3", 0},
        {"x\xE2\x80", "\xE2\x80", 2},
    };
    for (const auto& c : searches) {
        EXPECT_EQ(InStr(c.text, c.find), c.at) << c.text << " / " << c.find;
        EXPECT_EQ(Contains(c.text, c.find), c.at > 0) << c.text << " / " << c.find;
    }
    EXPECT_EQ(InStr(2, "aXaX", "x"), 2);
    EXPECT_EQ(InStr(3, "aXaX", "X"), 4);
    // A start of 0 is taken as 1.
    EXPECT_EQ(InStr(0, "aXaX", "A"), 1);
    // An empty search text is found at the start position itself, up to one past the last
    // character: 5 is still allowed for "abcd", 6 is not.
    EXPECT_EQ(InStr(5, "abcd", ""), 5);
    EXPECT_EQ(InStr(6, "abcd", ""), 0);
    // The start counts characters too: character 2 begins at the third byte here.
    EXPECT_EQ(InStr(2, "\xC3\xA4\xC3\xA4", "\xC3\x84"), 2);

    // Two different broken bytes are unequal, so they must not both be turned into one replacement
    // character before the comparison.
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } comparisons[] = {
        {"true", "TRUE", true},    {"", "", true},          {"", "a", false},
        {kelvin, "k", true},       {capitalSharpS, sharpS, true}, {sharpS, "ss", false},
        {finalSigma, capitalSigma, true}, {"a", "a ", false}, {"\xFF", "\xFF", true},
        {"\xFF", "\xFE", false},  {"\xC3", "\xC3\xA4", false},
    };
    for (const auto& c : comparisons)
        EXPECT_EQ(Equals(c.a, c.b), c.equal) << c.a << " / " << c.b;

    // Replacement and fields cut at the bytes the match covers in the text.
    EXPECT_EQ(ReplaceAll("a" + kelvin + "xb", "KX", "-"), "a-b");
    // The long s has two bytes and both must go, although the search text has one. The second s
    // stays because Replace changes the first match only.
    EXPECT_EQ(Replace("x" + longS + "s", "S", "+"), "x+s");
    // The Kelvin sign and the plain k both act as the delimiter, each cut out at its own length.
    EXPECT_EQ(Split("a" + kelvin + "b" + "kc", "K"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Split("a\xFF" "b", "\xFF"), (std::vector<std::string>{"a", "b"}));
}

// A reply may be 16 MiB: looking through it, comparing it or trimming it
// makes no case-folded copy of it, which would take many times its size.
TEST(Search, LooksThroughALargeTextWithoutCopyingIt)
{
    const std::size_t size = 4 * 1024 * 1024;
    std::string reply(size, 'x');
    // Seven characters replace seven, so the size is unchanged. The word begins at offset size -
    // 20, which is position size - 19, near enough to the end that a search must go through almost
    // the whole text.
    reply.replace(size - 20, 7, "SUCCESS");
    // Every letter has the opposite case to reply, so Equals cannot succeed by comparing bytes and
    // has to fold both texts to their end.
    std::string upper(size, 'X');
    upper.replace(size - 20, 7, "success");
    const std::string padded = "  " + reply + "\r\n";
    std::string fields = reply;
    fields.replace(size / 2, 4, "<SP>");
    // Leaves room for small strings and bookkeeping, yet is about a thousandth of the text. Trim
    // and Split return new strings, so they may use the text's size once on top of it, but not
    // twice.
    const std::size_t noCopy = 4096;
    const struct {
        const char* name;
        std::function<void()> work;
        std::size_t atMost;
    } cases[] = {
        {"Contains", [&] { EXPECT_TRUE(Contains(reply, "success")); }, noCopy},
        {"Contains, no match", [&] { EXPECT_FALSE(Contains(reply, "Error")); }, noCopy},
        {"InStr", [&] { EXPECT_EQ(InStr(reply, "Success"), static_cast<int>(size - 19)); }, noCopy},
        {"InStr from a start", [&] { EXPECT_EQ(InStr(1000, reply, "SUCCESS"), static_cast<int>(size - 19)); }, noCopy},
        {"Equals", [&] { EXPECT_TRUE(Equals(reply, upper)); }, noCopy},
        {"Trim", [&] { EXPECT_EQ(Trim(padded).size(), size); }, size + noCopy},
        {"Split", [&] { EXPECT_EQ(Split(fields, "<sp>").size(), 2u); }, size + noCopy},
    };
    for (const auto& c : cases)
        EXPECT_LE(bytesAllocatedBy(c.work), c.atMost) << c.name;
}

TEST(Case, MapsLettersAndKeepsEverythingElse)
{
    EXPECT_EQ(Uppercase("abc-\xC3\xA4-1"), "ABC-\xC3\x84-1");
    EXPECT_EQ(Uppercase("pg123x"), "PG123X");
    EXPECT_EQ(Lowercase("JPG.TIFF"), "jpg.tiff");
    // A byte that is not UTF-8 passes through unchanged, even right after a letter that was
    // mapped.
    EXPECT_EQ(Lowercase("\xC3\x84\xFF"), "\xC3\xA4\xFF");
}

TEST(Replace, ReplacesEveryMatchIgnoringCase)
{
    EXPECT_EQ(ReplaceAll("Tom & Jerry & Co", "&", "&&"), "Tom && Jerry && Co");
    EXPECT_EQ(ReplaceAll("Hello hello HELLO", "hello", "x"), "x x x");
    // The search goes on behind the inserted text. If it looked at that text again, replacing "a"
    // with "aa" would never end.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    // An empty search text matches nothing here and leaves the text as it is, although InStr does
    // find it.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(ReplaceAllB("Hello hello", "hello", "x"), "Hello x");
}

TEST(Fields, SplitCountAndPick)
{
    // A delimiter at the end leaves an empty last field, while an empty text has no fields at all
    // rather than one empty field. An empty delimiter splits into characters, not bytes.
    const struct {
        const char* text;
        const char* delimiter;
        std::vector<std::string> fields;
    } cases[] = {
        {"12<sep>Wedding<sp>13<sep>Party", "<sp>", {"12<sep>Wedding", "13<sep>Party"}},
        {"photo.final.JPG", ".", {"photo", "final", "JPG"}},
        {"noextension", ".", {"noextension"}},
        {"ends.", ".", {"ends", ""}},
        {"a<SP>b", "<sp>", {"a", "b"}},
        {"", ",", {}},
        {"\xC3\xA4" "b", "", {"\xC3\xA4", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.text, c.delimiter), c.fields) << c.text;
        EXPECT_EQ(CountFields(c.text, c.delimiter), static_cast<int>(c.fields.size())) << c.text;
        // NthField counts from 1, so field i of the vector is asked for as i + 1. Numbers outside
        // the range, such as 0, give an empty text.
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(NthField(c.text, c.delimiter, static_cast<int>(i + 1)), c.fields[i]);
    }
    EXPECT_EQ(NthField("a.b", ".", 0), "");
    EXPECT_EQ(NthField("a.b", ".", 3), "");
    EXPECT_EQ(CountFields("photo.JPG", "."), 2);
    EXPECT_EQ(SplitB("a<SP>b<sp>c", "<sp>"), (std::vector<std::string>{"a<SP>b", "c"}));
    EXPECT_EQ(Join({"31", "47"}, ","), "31,47");
}

TEST(Lines, EveryLineEndSplitsAndTheWriterUsesTheOneOfThePlatform)
{
    EXPECT_EQ(EndOfLine(), "\n");
    // All four texts below must read as these lines. A line end at the very end of a text closes
    // the last line and does not begin an empty one.
    const std::vector<std::string> lines{"a", "", "b", "c"};
    // Each text, and what it reads as with the platform's line end.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"a\n\nb\nc", "a\n\nb\nc"},
        {"a\r\n\r\nb\r\nc\r\n", "a\n\nb\nc\n"},
        {"a\r\rb\rc\r", "a\n\nb\nc\n"},
        {"a\n\r\nb\rc", "a\n\nb\nc"},
    };
    for (const auto& [text, normalized] : cases) {
        EXPECT_EQ(SplitLines(text), lines) << text;
        const auto views = SplitLineViews(text);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), lines) << text;
        EXPECT_EQ(NormalizeLineEnds(text), normalized) << text;
    }
    // Only a carriage return directly followed by a line feed counts as one end. "\n\r" is
    // therefore two ends, and "x\r\r\n" is a lone return followed by a pair, also two.
    for (const auto& [text, normalized] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {"x", "x"}, {"\r", "\n"}, {"\r\n", "\n"}, {"\n\r", "\n\n"}, {"x\r\r\n", "x\n\n"}})
        EXPECT_EQ(NormalizeLineEnds(text), normalized) << text;
    EXPECT_TRUE(SplitLines("").empty());
    // Each line gets its end, the last one included.
    EXPECT_EQ(JoinLines({"x", "y"}), "x\ny\n");
}

// Lengths and positions count characters, so the two-byte letter counts once. Requests beyond the
// text are cut down to what is there, and a negative length gives an empty text.
TEST(Slices, CountCharacters)
{
    EXPECT_EQ(Len("\xC3\xA4" "bc"), 3);
    EXPECT_EQ(Left("\xC3\xA4" "bc", 2), "\xC3\xA4" "b");
    EXPECT_EQ(Right("\xC3\xA4" "bc", 2), "bc");
    EXPECT_EQ(Right("abc", 9), "abc");
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 4), "def");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Left("abc", -1), "");
}

TEST(NumberText, IsLocaleIndependentPlainDecimal)
{
    // Fractions are rounded to seven significant digits, so 1234567.8 becomes 1234568, but a whole
    // number such as 20971520 keeps all eight. No exponent is ever written in these rows, and
    // negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.5, "1.5"},
        {20.0, "20"},
        {0.1234567891, "0.1234568"},
        {1.0 / 3.0, "0.3333333"},
        {1234567.8, "1234568"},
        {20971520.0, "20971520"},
        {1e-7, "0.0000001"},
        {-2.25, "-2.25"},
        {0.0, "0"},
        {-0.0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(c.value), c.text);
    EXPECT_EQ(Str(42), "42");
    EXPECT_EQ(Str(-7), "-7");
    // This number lies just beyond 2 to the power of 53, where a double can no longer hold every
    // integer. It comes out right only if integers are not converted through double.
    EXPECT_EQ(Str(std::int64_t{-9007199254740993}), "-9007199254740993");
}

// In a mask, 0 forces a digit, # shows one only if needed, and a comma groups thousands; other
// characters are copied. Rounding comes before grouping and sign: 999.999 carries over to
// "1,000.00", and -0.001 becomes "0" without a minus. With "#.##" an unused point disappears as
// well, so 12 gives "12".
TEST(NumberText, FormatsByMask)
{
    const struct {
        double value;
        const char* mask;
        const char* text;
    } cases[] = {
        {1572864.0 / 1048576.0, "#,##0.00", "1.50"},
        {20.0, "#,##0.00", "20.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {999.999, "#,##0.00", "1,000.00"},
        {0.0, "#,##0.00", "0.00"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {20.456, "#.##", "20.46"},
        {12.5, "#.##", "12.5"},
        {0.5, "#.##", ".5"},
        {12.0, "#.##", "12"},
        {1234.5, "#.##", "1234.5"},
        {-1.234, "#.##", "-1.23"},
        {-0.001, "#.##", "0"},
        {7.0, "0000", "0007"},
        {3.14159, "Pi is #.###!", "Pi is 3.142!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.mask), c.text) << c.value << " " << c.mask;
}

// Encoding works byte by byte with capital hex digits, so the two-byte letter becomes %C3%A9, and
// a space becomes %20 and not a plus sign.
TEST(Encodings, PercentEncodeEverythingButUnreserved)
{
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"5/3/2014 9:7:5", "5%2F3%2F2014%209%3A7%3A5"},
        {"a&b=c?d+e#f%g", "a%26b%3Dc%3Fd%2Be%23f%25g"},
        {"caf\xC3\xA9.jpg", "caf%C3%A9.jpg"},
        {"\"quoted\"\r\n", "%22quoted%22%0D%0A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeURLComponent(c.text), c.encoded);
        EXPECT_EQ(DecodeURLComponent(c.encoded), c.text);
    }
    // A percent sign without two hex digits after it is kept as plain text.
    EXPECT_EQ(DecodeURLComponent("100%"), "100%");
    EXPECT_EQ(DecodeURLComponent("%zz"), "%zz");

    // The length is given because the text begins with a zero byte, where a plain C string would
    // already end.
    const std::string bytes("\0\xFF policy", 9);
    EXPECT_EQ(EncodeBase64("policy"), "cG9saWN5");
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
}
