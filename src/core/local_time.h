#pragma once
// Zone-less local wall-clock times, as the log writes them. A difference of
// two LocalTimes is a wall-clock difference, exactly like the log's times.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellora {

struct LocalTime {
    std::int64_t us = 0; // microseconds since 1970-01-01T00:00 local
    auto operator<=>(const LocalTime&) const = default;
};

inline constexpr std::int64_t US_PER_SECOND = 1'000'000;

struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    bool operator==(const CivilTime&) const = default;
};

// Days since 1970-01-01 of a proleptic Gregorian date (negative before it).
constexpr std::int64_t days_from_civil(int y, int m, int d) {
    return std::chrono::sys_days{std::chrono::year{y} / m / d}.time_since_epoch().count();
}

LocalTime from_civil(const CivilTime& c);
CivilTime to_civil(LocalTime t);

// b - a in seconds.
constexpr double seconds_between(LocalTime a, LocalTime b) {
    return static_cast<double>(b.us - a.us) / US_PER_SECOND;
}
LocalTime add_seconds(LocalTime t, double seconds);

// "2024-05-01T14:03:27": the fraction of a second is cut, not rounded.
std::string format_iso_seconds(LocalTime t);
// Writes the same 19 characters to `out`.
void format_iso_seconds(LocalTime t, char* out);

// Reads "YYYY-MM-DDTHH:MM:SS" with an optional fraction of up to six digits
// (more are cut). A space may stand for the T. Time zone offsets are not
// accepted: the log only ever holds local times.
std::optional<LocalTime> parse_iso_local(std::string_view text);

// The current local time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
};
class SystemClock final : public Clock {
public:
    LocalTime now() override;
};

} // namespace cellora
