/*
 * Supplies elapsed time from a steady clock and calendar dates from the system clock. Each source
 * first looks for its own fixed value in Seams.
 */
#include "framework/Clock.h"

#include "framework/Seams.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace framework {

namespace {

// Set during static initialisation, this is the zero point of Microseconds.
const auto startUp = std::chrono::steady_clock::now();

} // namespace

double Microseconds()
{
    if (const auto& fixed = Seams::instance().microseconds)
        return static_cast<double>(*fixed);
    const auto elapsed = std::chrono::steady_clock::now() - startUp;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::int64_t Ticks()
{
    // Truncates to whole ticks: 500000 microseconds give 30, and 16000 give 0.
    return static_cast<std::int64_t>(Microseconds() * 60.0 / 1000000.0);
}

Date Date::Now()
{
    if (const auto& fixed = Seams::instance().unixTimeSeconds)
        return Date(*fixed);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

Date::Date(std::int64_t unixSeconds)
    : unixSeconds_(unixSeconds)
{
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // When the conversion fails, the calendar fields keep their 1970 defaults while unixSeconds_
    // still holds the given number.
    if (!localtime_r(&t, &local))
        return;
    // The tm fields count years from 1900 and months and weekdays from 0: for Wednesday 23 July
    // 2014, 114, 6 and 3 become 2014, 7 and 4.
    year_ = local.tm_year + 1900;
    month_ = local.tm_mon + 1;
    day_ = local.tm_mday;
    hour_ = local.tm_hour;
    minute_ = local.tm_min;
    second_ = local.tm_sec;
    dayOfWeek_ = local.tm_wday + 1;
}

std::string Date::SQLDate() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year_, month_, day_);
    return text;
}

std::string Date::SQLDateTime() const
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year_, month_, day_, hour_, minute_, second_);
    return text;
}

} // namespace framework
