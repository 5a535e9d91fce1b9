#pragma once

// The account both clients upload into. The driver seeds the stand-in with it
// and hands the same values to the program's road.
namespace bench {

inline constexpr const char* kAccountNo = "PW30001";
inline constexpr const char* kPassword = "bench-upload";
inline constexpr int kEventId = 2101;
inline constexpr const char* kEventName = "Benchmark Shoot";
inline constexpr int kCollectionId = 2201;
inline constexpr const char* kCollectionName = "Selects";
inline constexpr int kCategoryId = 2301;
inline constexpr const char* kCategoryName = "Portraits";

// The resume's queue spreads its images over these image categories of two
// events (the first is the category above).
inline constexpr int kSecondEventId = 2102;
inline constexpr const char* kSecondEventName = "Benchmark Reception";
struct QueuedCategory {
    int eventId;
    int categoryId;
    const char* name;
};
inline constexpr QueuedCategory kQueuedCategories[] = {
    {kEventId, kCategoryId, kCategoryName}, {kEventId, 2302, "Ceremony"},   {kEventId, 2303, "Party"},
    {kSecondEventId, 2304, "Arrivals"},     {kSecondEventId, 2305, "Speeches"},
};

} // namespace bench
