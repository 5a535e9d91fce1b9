#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text and number helpers with the framework's rules. Texts are UTF-8
// std::strings; positions, lengths and indexes count characters and start
// at 1, as the application expects. Search, comparison, replacement and
// fields ignore letter case (Unicode simple case folding); the *B variants
// work on bytes and compare exactly, for file paths and queue lines. Bytes
// that are not well-formed UTF-8 pass through every helper unchanged.
// Nothing here depends on the user's locale.
namespace framework {

// The line end the platform's writers put after each line ("\n" here).
const std::string& EndOfLine();

// White space is blanks, tabs, line ends and the other Unicode spaces.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// 1-based character position of find in text at or after start, 0 when
// absent; an empty find is found at start.
int InStr(std::string_view text, std::string_view find);
int InStr(int start, std::string_view text, std::string_view find);
bool Contains(std::string_view text, std::string_view find);
bool Equals(std::string_view a, std::string_view b);

std::string Uppercase(std::string_view text);
std::string Lowercase(std::string_view text);

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);
std::string Replace(std::string_view text, std::string_view find, std::string_view replacement);

// Fields between delimiters. An empty text has no fields; a text without the
// delimiter is one field; an empty delimiter gives one field per character.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
int CountFields(std::string_view text, std::string_view delimiter);
// The field at a 1-based index; empty when out of range.
std::string NthField(std::string_view text, std::string_view delimiter, int index);
std::string Join(const std::vector<std::string>& fields, std::string_view delimiter);

// Byte-exact forms (1-based byte positions).
int InStrB(std::string_view text, std::string_view find);
std::string ReplaceAllB(std::string_view text, std::string_view find, std::string_view replacement);
std::vector<std::string> SplitB(std::string_view text, std::string_view delimiter);

// Lines: every reader accepts LF, CRLF and CR. SplitLines gives no empty last
// line for a final line end and no lines for an empty text; JoinLines ends
// every line, the last too, with EndOfLine().
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into text, which must outlive them.
std::vector<std::string_view> SplitLineViews(std::string_view text);
std::string JoinLines(const std::vector<std::string>& lines);
std::string JoinLineViews(const std::vector<std::string_view>& lines);
std::string NormalizeLineEnds(std::string_view text);

// Character counts and slices (start 1-based); out-of-range parts are cut.
int Len(std::string_view text);
std::string Left(std::string_view text, int count);
std::string Right(std::string_view text, int count);
std::string Mid(std::string_view text, int start);
std::string Mid(std::string_view text, int start, int count);

// Reading a text as a number: the decimal number at its start (after blanks
// and tabs): optional sign, digits, optional fraction and exponent. 0 when
// the text does not begin with one. Values beyond the type saturate.
double Val(std::string_view text);
double ValDouble(std::string_view text);
std::int64_t ValInt64(std::string_view text);  // fraction cut off towards zero
std::int32_t ValInt32(std::string_view text);

// The conversion of a real number to an integer: cut towards zero,
// saturating at the type's limits; NaN gives 0.
std::int64_t toInt64(double value);
std::int32_t toInt32(double value);

// Plain decimal text of a number, never with an exponent. A real number gets
// up to 7 significant digits ("1.5", "0.1234568"); from 10 million on it is
// written whole ("20971520").
std::string Str(double value);
template <std::integral T>
std::string Str(T value)
{
    return std::to_string(value);
}

// A number by a mask: '#' an optional digit, '0' a forced digit, ',' in the
// integer part groups thousands, '.' the decimal point, anything else is kept
// as it stands before or after the number. "#,##0.00" gives 1,234.50;
// "#.##" gives 20.46, .5 and 12 (a point without digits after it is left out).
std::string Format(double value, std::string_view mask);

// Percent-encodes every byte but the RFC 3986 unreserved ALPHA DIGIT - . _ ~
std::string EncodeURLComponent(std::string_view text);
std::string DecodeURLComponent(std::string_view text);
std::string EncodeBase64(std::string_view bytes);
std::string DecodeBase64(std::string_view text);

} // namespace framework
