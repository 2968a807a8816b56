#pragma once
// The one clock of the tests: it stands where the test puts it, moves when
// the test moves it, and may step on by itself after every reading (as a
// sampling loop sees time pass between its runs).
#include "core/local_time.h"

namespace cellora::testing {

class TestClock final : public Clock {
public:
    explicit TestClock(LocalTime start = from_civil({2024, 5, 1, 14, 3, 27, 0}),
                       double step_seconds = 0.0)
        : time(start), step_seconds(step_seconds), start_(start) {}

    LocalTime now() override {
        const LocalTime current = time;
        if (step_seconds != 0.0) time = add_seconds(time, step_seconds);
        return current;
    }
    void advance(double seconds) { time = add_seconds(time, seconds); }
    // Seconds since the start: the simulated battery's own clock.
    double elapsed_seconds() const { return seconds_between(start_, time); }

    LocalTime time;
    double step_seconds;

private:
    LocalTime start_;
};

} // namespace cellora::testing
