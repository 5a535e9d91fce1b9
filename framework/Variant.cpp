/*
 * Converts a stored value to an integer, a real number or text, whichever type it holds. An empty
 * variant gives 0 or an empty text, and a text counts as the number it begins with. toInt narrows
 * the result of toInt64, so both cut fractions towards zero and stop at their type's limits
 * instead of overflowing.
 */
#include "framework/Variant.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace framework {

namespace {

// No double holds this number exactly; it rounds up to 9223372036854775808, the first value too
// large for the type. Hence the test with >= below.
constexpr double int64Max = 9223372036854775807.0;

std::int64_t saturateToInt64(double value)
{
    // NaN and out-of-range values must be caught first, because casting them to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    if (value >= int64Max)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -int64Max)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

int saturateToInt(std::int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The leading decimal number of a text (blanks before it allowed), 0 when none.
double leadingNumber(const std::string& text)
{
    // The scan marks where the number ends and from_chars converts just that part. "  -2.5kg"
    // gives -2.5; an exponent is not taken, so "1e5" gives 1.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    // Without a digit there is no number: "", "-", "." and "-." give 0, while ".5" passes.
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == '.'))
        return 0;
    // from_chars does not take a leading '+'.
    const std::size_t from = text[start] == '+' ? start + 1 : start;
    double value = 0;
    const auto result = std::from_chars(text.data() + from, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range)
        return text[start] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return value;
}

// Whole-number texts are read exactly, not through a double.
std::int64_t leadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        const int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // next digit 7 still fits, but 8 returns the limit; with a minus sign that limit is
        // exactly the number written.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    // No digit before the point, as in ".5", so the real-number reader decides and the result is
    // cut to 0. "12.9" does not come here: it stops at the point with 12.
    if (!any)
        return saturateToInt64(leadingNumber(text));
    return negative ? -value : value;
}

} // namespace

std::int64_t Variant::toInt64() const
{
    switch (type()) {
    case Type::Empty:
        return 0;
    case Type::Integer:
        return std::get<std::int64_t>(value_);
    case Type::Double:
        return saturateToInt64(std::get<double>(value_));
    case Type::Text:
        return leadingInteger(std::get<std::string>(value_));
    }
    return 0;
}

int Variant::toInt() const
{
    // 3000000000 becomes 2147483647 rather than wrapping round.
    return saturateToInt(toInt64());
}

double Variant::toDouble() const
{
    switch (type()) {
    case Type::Empty:
        return 0;
    case Type::Integer:
        // Integers beyond 2 to the power 53 may be rounded here.
        return static_cast<double>(std::get<std::int64_t>(value_));
    case Type::Double:
        return std::get<double>(value_);
    case Type::Text:
        return leadingNumber(std::get<std::string>(value_));
    }
    return 0;
}

std::string Variant::toString() const
{
    switch (type()) {
    case Type::Empty:
        return {};
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(value_));
    case Type::Double: {
        const double value = std::get<double>(value_);
        char buffer[64];
        // Gives the shortest text that reads back as the same double, such as "0.1" or "1e+300".
        // to_chars writes no terminating zero, so the length comes from result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
    case Type::Text:
        return std::get<std::string>(value_);
    }
    return {};
}

} // namespace framework
