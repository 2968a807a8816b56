/*
 * Tests a seeded simulated laptop battery whose clock the test sets by hand. SimOnTestClock stores
 * the time that the simulator's clock callback returns. sample_at pairs the system query and the
 * detailed read taken at one instant, and run collects one such pair per simulated second. The
 * tests check several things: readings depend only on the seed and the whole second, values stay
 * in a laptop's ranges, rates agree with how the charge moves, cycles are counted, and drain
 * bursts show. A last pair of tests covers BatteryReader merging the two sources and the default
 * steady clock.
 */
#include "platform/sim/sim_battery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "core/battery_status.h"

namespace {

using cellora::platform::create_sim_battery;
using cellora::platform::DetailedReading;
using cellora::platform::SimBatteryParts;
using cellora::platform::SystemBatteryInfo;

// A simulated battery on a clock the test turns by hand.
class SimOnTestClock {
public:
    // The lambda captures this and returns now_ on every read, so reads see whatever time was last
    // set. now_ is declared before parts_, so it is initialised first. Copying is deleted because
    // a copy's parts would still call back into the original's now_.
    explicit SimOnTestClock(std::uint64_t seed)
        : parts_(create_sim_battery(seed, [this] { return now_; })) {}
    SimOnTestClock(const SimOnTestClock&) = delete;
    SimOnTestClock& operator=(const SimOnTestClock&) = delete;

    // The clock is set before the read, so the reading belongs to t. value() assumes the read
    // produced a reading.
    DetailedReading detailed_at(double t) {
        now_ = t;
        return parts_.detailed->read().value();
    }
    SystemBatteryInfo system_at(double t) {
        now_ = t;
        return parts_.system->query().value();
    }
    SimBatteryParts& parts() { return parts_; }
    void set_now(double t) { now_ = t; }

private:
    double now_ = 0.0;
    SimBatteryParts parts_;
};

struct Sample {
    SystemBatteryInfo system;
    DetailedReading detailed;
};

// The whole detailed reading is compared, but only percent, secsleft and power_plugged of the
// system info.
bool same(const Sample& a, const Sample& b) {
    return a.detailed == b.detailed && a.system.percent == b.system.percent &&
           a.system.secsleft == b.system.secsleft &&
           a.system.power_plugged == b.system.power_plugged;
}

// Both calls set the clock to t themselves, so the order of the two reads does not change the
// instant they see.
Sample sample_at(SimOnTestClock& sim, double t) {
    return {sim.system_at(t), sim.detailed_at(t)};
}

// One reading per simulated second, from 0 to `seconds`.
std::vector<Sample> run(std::uint64_t seed, int seconds) {
    SimOnTestClock sim(seed);
    std::vector<Sample> samples;
    // Both ends are included, so 8 * HOUR gives 28801 samples.
    samples.reserve(static_cast<std::size_t>(seconds) + 1);
    for (int t = 0; t <= seconds; ++t) samples.push_back(sample_at(sim, t));
    return samples;
}

enum class State { Discharging, Charging, Full };

// Being on mains without charging counts as Full. The caller must know that power_online and
// charging are present.
State state_of(const DetailedReading& r) {
    if (!*r.power_online) return State::Discharging;
    return *r.charging ? State::Charging : State::Full;
}

constexpr int HOUR = 3600;

TEST(SimBattery, IsAPureFunctionOfSeedAndWholeSeconds) {
    const std::vector<double> times = {0,    1,    59.9,   60,     600,   601,   1799.5, 3600,
                                       5000, 7777, 7777.5, 9000.2, 10799, 10800, 42};
    SimOnTestClock forward(42);
    std::vector<Sample> expected;
    // Expected values are taken at whole seconds. The second battery reads the unrounded times, so
    // matches show that fractions are dropped, e.g. 59.9 reads as 59.
    for (double t : times) expected.push_back(sample_at(forward, std::floor(t)));

    // A second battery of the same seed read in another order (backwards,
    // then jumping about) tells the same story at every instant.
    SimOnTestClock jumping(42);
    std::vector<std::size_t> order(times.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    // Reversing gives indices 14 down to 0, and the rotation starts at 9: 9…0, then 14…10.
    std::rotate(order.begin(), order.begin() + 5, order.end());
    for (std::size_t i : order) {
        SCOPED_TRACE(times[i]);
        EXPECT_TRUE(same(sample_at(jumping, times[i]), expected[i]));
    }
    // A fresh battery that is first read late agrees too.
    SimOnTestClock late(42);
    // Index 13 is time 10800.
    EXPECT_TRUE(same(sample_at(late, 10800), expected[13]));
    // A clock before the start, or one that answers nonsense, reads as the start.
    EXPECT_TRUE(same(sample_at(late, -5), expected[0]));
    // Both reads use the battery that has already been read at 10800, so the start is not just a
    // fresh state.
    EXPECT_TRUE(same(sample_at(late, std::numeric_limits<double>::quiet_NaN()), expected[0]));
}

TEST(SimBattery, DifferentSeedsTellDifferentStories) {
    SimOnTestClock a(1);
    SimOnTestClock b(2);
    int differing = 0;
    // Thirteen readings, every fifteen minutes over three hours; at least ten must differ.
    for (int t = 0; t <= 3 * HOUR; t += 900)
        if (a.detailed_at(t) != b.detailed_at(t)) ++differing;
    EXPECT_GE(differing, 10);
}

TEST(SimBattery, ReadingsAreThoseOfABelievableLaptop) {
    for (std::uint64_t seed : {1ULL, 7ULL, 2024ULL}) {
        SCOPED_TRACE(seed);
        const std::vector<Sample> samples = run(seed, 8 * HOUR);
        int plug_ins = 0;
        int full_seconds = 0;
        int charging_seconds = 0;
        double taper_max_mw = 0.0;
        double bulk_min_mw = 1e9;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const SystemBatteryInfo& s = samples[i].system;
            const DetailedReading& d = samples[i].detailed;
            ASSERT_TRUE(d.percent && d.remaining_capacity_mwh && d.full_charged_capacity_mwh &&
                        d.designed_capacity_mwh && d.voltage_mv && d.charge_rate_mw &&
                        d.discharge_rate_mw && d.power_online && d.charging);
            const double full = static_cast<double>(*d.full_charged_capacity_mwh);
            const double remaining = static_cast<double>(*d.remaining_capacity_mwh);
            ASSERT_GE(*d.percent, 0.0);
            ASSERT_LE(*d.percent, 100.0);
            // Exact equality: percent is remaining over full, not a separately rounded number.
            ASSERT_EQ(*d.percent, remaining * 100.0 / full);
            ASSERT_NEAR(s.percent, *d.percent, 0.5);
            ASSERT_EQ(*d.designed_capacity_mwh, 50000);
            ASSERT_EQ(d.battery_name, "Cellora Sim SIM-50");
            // Full charge stays between 84 % and 96 % of the 50000 mWh design capacity.
            ASSERT_GT(full, 42000.0);
            ASSERT_LT(full, 48000.0);
            ASSERT_GE(*d.voltage_mv, 11100);
            ASSERT_LE(*d.voltage_mv, 12600);
            ASSERT_EQ(s.power_plugged, *d.power_online);

            const State state = state_of(d);
            switch (state) {
            case State::Discharging:
                ASSERT_EQ(*d.charge_rate_mw, 0);
                ASSERT_GE(*d.discharge_rate_mw, 4000);
                ASSERT_LE(*d.discharge_rate_mw, 55000);
                // The estimate follows the smoothed drain, within the load's range.
                ASSERT_GE(s.secsleft, std::llround(3600.0 * remaining / 55000.0));
                ASSERT_LE(s.secsleft, std::llround(3600.0 * remaining / 4000.0));
                break;
            case State::Charging:
                ++charging_seconds;
                ASSERT_EQ(*d.discharge_rate_mw, 0);
                ASSERT_GT(*d.charge_rate_mw, 0);
                ASSERT_LE(*d.charge_rate_mw, 45000);
                ASSERT_EQ(s.secsleft, -1);
                // Below 79 % counts as bulk charging and above 95 % as taper. The gap between them
                // is left out of both.
                if (*d.percent < 79.0)
                    bulk_min_mw = std::min(bulk_min_mw, static_cast<double>(*d.charge_rate_mw));
                if (*d.percent > 95.0)
                    taper_max_mw = std::max(taper_max_mw, static_cast<double>(*d.charge_rate_mw));
                break;
            case State::Full:
                ++full_seconds;
                ASSERT_EQ(*d.charge_rate_mw, 0);
                ASSERT_EQ(*d.discharge_rate_mw, 0);
                ASSERT_EQ(*d.percent, 100.0);
                ASSERT_EQ(s.secsleft, -1);
                break;
            }
            if (i == 0) continue;
            const DetailedReading& before = samples[i - 1].detailed;
            const State previous = state_of(before);
            if (previous == State::Discharging && state == State::Charging) ++plug_ins;
            // Within one state the charge moves by exactly the power reported,
            // so rates and percent slope tell the same story.
            if (previous == state && state != State::Full) {
                // One second at a rate of P mW moves P / 3600 mWh, e.g. 25000 mW moves about 6.94
                // mWh. The 1.01 tolerance allows for whole-number rounding.
                const double moved =
                    remaining - static_cast<double>(*before.remaining_capacity_mwh);
                const double power =
                    static_cast<double>(*d.charge_rate_mw - *d.discharge_rate_mw) / 3600.0;
                // A charging sample already at 100 % is skipped, since the charge cannot rise past
                // full.
                if (!(state == State::Charging && *d.percent == 100.0)) {
                    ASSERT_NEAR(moved, power, 1.01) << "at second " << i;
                }
            }
        }
        // Several whole cycles of unplugged, charging and full in eight hours.
        EXPECT_GE(plug_ins, 4);
        EXPECT_GT(charging_seconds, 0);
        EXPECT_GT(full_seconds, 0);
        EXPECT_LT(taper_max_mw, bulk_min_mw) << "charging slows down near full";
        // Only checked when some bulk sample was seen; the floor allows 2 % below 25 W.
        if (bulk_min_mw < 1e9) {
            EXPECT_GE(bulk_min_mw, 25000.0 * 0.98);
        }
    }
}

TEST(SimBattery, CountsACycleForEachDesignCapacityChargedIn) {
    for (std::uint64_t seed : {1ULL, 7ULL}) {
        SCOPED_TRACE(seed);
        const std::vector<Sample> samples = run(seed, 8 * HOUR);
        // The cycle count of the first sample is the pack's past, before any charge is added in
        // the run.
        const std::int64_t first = samples.front().detailed.cycle_count.value();
        // A pack worn to 90 % has a past.
        EXPECT_GE(first, 150);
        EXPECT_LT(first, 400);
        double charged_mwh = 0.0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const DetailedReading& d = samples[i].detailed;
            // Each second adds the charge rate divided by 3600, the mWh put in during that second.
            charged_mwh += static_cast<double>(*d.charge_rate_mw) / 3600.0;
            ASSERT_GE(*d.cycle_count, *samples[i - 1].detailed.cycle_count);
            if (*d.charge_rate_mw == 0) {
                // The count may only rise in a second that had charge going in.
                ASSERT_EQ(*d.cycle_count, *samples[i - 1].detailed.cycle_count) << "at " << i;
            }
        }
        // The charge put in over eight hours, in design capacities, give or
        // take the part of a cycle the pack had begun and the rates' rounding.
        const double cycles = charged_mwh / 50000.0;
        EXPECT_GE(cycles, 1.0);
        const auto gained = static_cast<double>(*samples.back().detailed.cycle_count - first);
        EXPECT_NEAR(gained, cycles, 1.0);
    }
}

TEST(SimBattery, BurstsOfHighDrainStandOutFromOrdinaryUse) {
    for (std::uint64_t seed : {1ULL, 2ULL, 3ULL, 4ULL, 5ULL}) {
        SCOPED_TRACE(seed);
        const std::vector<Sample> samples = run(seed, 3 * HOUR);
        int windows = 0;
        int steep = 0;
        // Each window spans 300 seconds and is counted only if every sample in it, both ends
        // included, is on battery.
        for (std::size_t end = 300; end < samples.size(); ++end) {
            const std::size_t start = end - 300;
            bool on_battery = true;
            for (std::size_t i = start; i <= end && on_battery; ++i)
                on_battery = !*samples[i].detailed.power_online;
            if (!on_battery) continue;
            ++windows;
            if (*samples[start].detailed.percent - *samples[end].detailed.percent >= 4.0) ++steep;
        }
        // Some five-minute window drops 4 points, but ordinary load does not.
        EXPECT_GT(steep, 0);
        // Fewer than a quarter of the on-battery windows may be steep.
        EXPECT_LT(steep * 4, windows);
    }
}

TEST(SimBattery, ADemoOfAFewMinutesShowsChange) {
    SimOnTestClock sim(1);
    const DetailedReading start = sim.detailed_at(0);
    const DetailedReading later = sim.detailed_at(180);
    EXPECT_NE(start.remaining_capacity_mwh, later.remaining_capacity_mwh);
    // Three minutes must move the charge by at least half a point, enough to see.
    EXPECT_GE(std::fabs(*start.percent - *later.percent), 0.5);
}

TEST(SimBattery, TheReaderMergesTheTwoSources) {
    SimOnTestClock sim(9);
    sim.set_now(1234);
    const DetailedReading detailed = sim.detailed_at(1234);
    // The parts are moved into the reader, but now_ keeps 1234, so the reader's reads see the same
    // instant as the reading above.
    cellora::BatteryReader reader(std::move(sim.parts().system), std::move(sim.parts().detailed));
    const cellora::PowerStatus status = reader.get_battery_status();
    EXPECT_EQ(status.percent, *detailed.percent);
    EXPECT_EQ(status.power_plugged, *detailed.power_online);
    EXPECT_EQ(status.remaining_capacity_mwh(), detailed.remaining_capacity_mwh);
    EXPECT_EQ(status.charging(), detailed.charging);
}

// No clock is passed, so time runs from creation on the steady clock.
TEST(SimBattery, RunsOnTheSteadyClockByDefault) {
    const auto before = std::chrono::steady_clock::now();
    SimBatteryParts parts = create_sim_battery(5);
    const DetailedReading reading = parts.detailed->read().value();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // The reading is the model at some whole second between creation and now.
    SimOnTestClock reference(5);
    bool found = false;
    // Every whole second up to the elapsed time is tried. If under a second passed, only t = 0 is
    // checked.
    for (int t = 0; t <= static_cast<int>(waited) && !found; ++t)
        found = reference.detailed_at(t) == reading;
    EXPECT_TRUE(found);
}

} // namespace
