#include "framework/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace framework;

namespace {

constexpr double maxDouble = std::numeric_limits<double>::max();
constexpr auto maxInt64 = std::numeric_limits<std::int64_t>::max();
constexpr auto minInt64 = std::numeric_limits<std::int64_t>::min();
constexpr auto maxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr auto minInt32 = std::numeric_limits<std::int32_t>::min();

} // namespace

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
    EXPECT_EQ(toInt32(std::nan("")), 0);
    EXPECT_EQ(toInt64(1e300), maxInt64);
}

TEST(Trim, RemovesWhiteSpaceAtBothEndsOnly)
{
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
    EXPECT_EQ(InStr("\xC3\xA4" "bc", "BC"), 2);  // "äbc": position in characters
    EXPECT_EQ(InStr("\xC3\x84RGER", "\xC3\xA4rger"), 1);  // Ä matches ä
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
    EXPECT_EQ(InStrB("/Users/Me/x.jpg", "/Me/"), 7);
}

TEST(Case, MapsLettersAndKeepsEverythingElse)
{
    EXPECT_EQ(Uppercase("abc-\xC3\xA4-1"), "ABC-\xC3\x84-1");
    EXPECT_EQ(Uppercase("pg123x"), "PG123X");
    EXPECT_EQ(Lowercase("JPG.TIFF"), "jpg.tiff");
    EXPECT_EQ(Lowercase("\xC3\x84\xFF"), "\xC3\xA4\xFF");
}

TEST(Replace, ReplacesEveryMatchIgnoringCase)
{
    EXPECT_EQ(ReplaceAll("Tom & Jerry & Co", "&", "&&"), "Tom && Jerry && Co");
    EXPECT_EQ(ReplaceAll("Hello hello HELLO", "hello", "x"), "x x x");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(ReplaceAllB("Hello hello", "hello", "x"), "Hello x");
}

TEST(Fields, SplitCountAndPick)
{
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
    for (const auto& [text, normalized] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {"x", "x"}, {"\r", "\n"}, {"\r\n", "\n"}, {"\n\r", "\n\n"}, {"x\r\r\n", "x\n\n"}})
        EXPECT_EQ(NormalizeLineEnds(text), normalized) << text;
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(JoinLines({"x", "y"}), "x\ny\n");
}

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
    EXPECT_EQ(Str(std::int64_t{-9007199254740993}), "-9007199254740993");
}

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
    EXPECT_EQ(DecodeURLComponent("100%"), "100%");
    EXPECT_EQ(DecodeURLComponent("%zz"), "%zz");

    const std::string bytes("\0\xFF policy", 9);
    EXPECT_EQ(EncodeBase64("policy"), "cG9saWN5");
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
}
