#pragma once

#include <functional>
#include <random>

namespace framework {

// A random number generator, seeded from the system's entropy source.
class Random final {
public:
    Random();

    // A whole number from low to high, both included (low and high may come
    // in either order).
    int InRange(int low, int high);
    // A real number from 0 (included) to 1 (excluded).
    double Number();

    // Tests fix the numbers drawn: while set, InRange returns what the hook
    // returns for (low, high). An empty function restores real randomness.
    static void setInRangeHook(std::function<int(int low, int high)> hook);

private:
    std::mt19937_64 engine_;
};

} // namespace framework
