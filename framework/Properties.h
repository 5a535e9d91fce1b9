#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace framework {

// A colour as 0xRRGGBB.
struct Color final {
    std::uint32_t rgb = 0;
    static constexpr Color fromRgb(std::uint32_t value) { return Color{value}; }
    constexpr int red() const { return static_cast<int>((rgb >> 16) & 0xFF); }
    constexpr int green() const { return static_cast<int>((rgb >> 8) & 0xFF); }
    constexpr int blue() const { return static_cast<int>(rgb & 0xFF); }
    friend constexpr bool operator==(Color, Color) = default;
};

using PropertyValue = std::variant<bool, int, double, std::string, Color>;

// One design setting of a window or control ("Left" = 67, "Caption" = "New").
struct Property final {
    std::string name;
    PropertyValue value;
};

// The design settings of one control or window, applied in order.
using PropertyTable = std::vector<Property>;

// Readers that accept the obvious conversions (an int where a double is
// asked for, and so on); a missing or mistyped value gives the fallback.
int propertyInt(const PropertyValue& value, int fallback = 0);
double propertyDouble(const PropertyValue& value, double fallback = 0.0);
bool propertyBool(const PropertyValue& value, bool fallback = false);
std::string propertyString(const PropertyValue& value, const std::string& fallback = {});
Color propertyColor(const PropertyValue& value, Color fallback = {});

} // namespace framework
