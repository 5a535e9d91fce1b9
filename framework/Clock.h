#pragma once

#include <cstdint>
#include <string>

namespace framework {

// The running microsecond counter: microseconds since start-up, from a
// monotonic clock (Seams::microseconds replaces it in tests).
double Microseconds();
// The same counter in sixtieths of a second.
std::int64_t Ticks();

// A moment as a local calendar date and time (whole seconds).
class Date final {
public:
    // The current date and time (Seams::unixTimeSeconds replaces it in tests).
    static Date Now();
    // The local date and time of a moment given in seconds since 1970 (UTC).
    explicit Date(std::int64_t unixSeconds);

    int Year() const { return year_; }
    int Month() const { return month_; }    // 1 to 12
    int Day() const { return day_; }        // 1 to 31
    int Hour() const { return hour_; }      // 0 to 23
    int Minute() const { return minute_; }
    int Second() const { return second_; }
    int DayOfWeek() const { return dayOfWeek_; }  // 1 = Sunday to 7 = Saturday
    std::int64_t UnixSeconds() const { return unixSeconds_; }

    // "2014-07-23 10:05:09" and "2014-07-23": every field but the year two digits.
    std::string SQLDateTime() const;
    std::string SQLDate() const;

    friend bool operator==(const Date& a, const Date& b) { return a.unixSeconds_ == b.unixSeconds_; }

private:
    std::int64_t unixSeconds_ = 0;
    int year_ = 1970;
    int month_ = 1;
    int day_ = 1;
    int hour_ = 0;
    int minute_ = 0;
    int second_ = 0;
    int dayOfWeek_ = 5;
};

} // namespace framework
