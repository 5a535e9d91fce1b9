/*
 * Reads typed values out of a property variant. Each reader tries the alternatives it accepts and
 * returns the caller's fallback for the others, so a type mismatch is never an error; text is not
 * parsed into numbers.
 */
#include "framework/Properties.h"

#include <cmath>
#include <limits>

namespace framework {

int propertyInt(const PropertyValue& value, int fallback)
{
    if (auto i = std::get_if<int>(&value))
        return *i;
    if (auto b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    if (auto d = std::get_if<double>(&value)) {
        // NaN and infinities have no int equivalent. Finite values outside the range are clamped
        // before the cast, which would be undefined for them: 3e9 gives 2147483647.
        if (!std::isfinite(*d))
            return fallback;
        if (*d >= static_cast<double>(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (*d <= static_cast<double>(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(*d);
    }
    return fallback;
}

double propertyDouble(const PropertyValue& value, double fallback)
{
    if (auto d = std::get_if<double>(&value))
        return *d;
    if (auto i = std::get_if<int>(&value))
        return *i;
    return fallback;
}

bool propertyBool(const PropertyValue& value, bool fallback)
{
    if (auto b = std::get_if<bool>(&value))
        return *b;
    if (auto i = std::get_if<int>(&value))
        return *i != 0;
    return fallback;
}

std::string propertyString(const PropertyValue& value, const std::string& fallback)
{
    if (auto s = std::get_if<std::string>(&value))
        return *s;
    return fallback;
}

Color propertyColor(const PropertyValue& value, Color fallback)
{
    if (auto c = std::get_if<Color>(&value))
        return *c;
    // The mask drops the top byte, so -1 becomes 0xFFFFFF.
    if (auto i = std::get_if<int>(&value))
        return Color{static_cast<std::uint32_t>(*i) & 0xFFFFFFu};
    return fallback;
}

} // namespace framework
