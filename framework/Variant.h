#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace framework {

// A small loosely typed value, as row tags carry it: nothing, a whole number,
// a real number or a text. Reading it as another type converts the way the
// framework does everywhere: a text gives its leading decimal number (0 when
// it starts with none), a real number is cut toward zero, and a value beyond
// the 32-bit range saturates instead of wrapping.
class Variant final {
public:
    enum class Type { Empty, Integer, Double, Text };

    Variant() = default;
    template <std::integral T>
    Variant(T value) : value_(static_cast<std::int64_t>(value)) {}
    Variant(double value) : value_(value) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(const char* value) : value_(std::string(value ? value : "")) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNumeric() const { return type() == Type::Integer || type() == Type::Double; }

    // As a 32-bit integer (an empty value gives 0).
    int toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    // As text: whole numbers in decimal, real numbers in the shortest form
    // that reads back the same, locale-independent; empty gives "".
    std::string toString() const;

    // Same type and same value.
    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> value_;
};

} // namespace framework
