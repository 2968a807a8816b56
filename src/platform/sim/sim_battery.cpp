#include "platform/sim/sim_battery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

// The simulated laptop: a 3-cell pack of 50 Wh by design, worn to about 45 Wh,
// that discharges under a varying load, gets plugged in, charges, sits full on
// mains for a while and is unplugged again.
//
// Time is not compressed inside the physics: one simulated second is one
// second on the clock, and the charge moves by exactly the power the reading
// reports. The analysis judges high drain from how far the percent falls in
// 300 real seconds, so a sped-up battery would turn every ordinary load into
// high drain and break the rates-versus-slope consistency the forecast relies
// on. What is compressed is the story: the laptop is unplugged for only 15–35
// minutes at a time (with one burst of high drain every 25–60 minutes on
// battery) and plugged in long before it runs low, so a whole cycle
// (discharge, charge, full, unplug) takes about 45–60 minutes and a demo of a
// few minutes already shows the percent and the power moving.
//
// The model is a pure function of (seed, whole elapsed seconds): the state is
// advanced second by second from 0 with its own PRNG, whose arithmetic is
// spelled out here (not left to a standard library's distributions) so that
// a seed tells the same story on every compiler.

namespace cellora::platform {

namespace {

constexpr double DESIGN_CAPACITY_MWH = 50000.0;
// A maker no real pack carries, so a report of the simulation never passes
// for one of a real battery.
constexpr const char* SIM_MAKER = "Cellora Sim";
constexpr const char* SIM_MODEL = "SIM-50";
constexpr double PLUG_IN_BELOW_PERCENT = 12.0;
constexpr double TAPER_FROM_PERCENT = 80.0;
constexpr double TAPER_FLOOR = 0.4;
constexpr double MIN_VOLTAGE_V = 11.1;
constexpr double MAX_VOLTAGE_V = 12.6;
// Readings reached again after a jump back start from the nearest checkpoint.
constexpr std::int64_t CHECKPOINT_EVERY_S = 600;

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // [lo, hi), from the top 53 bits.
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
    std::int64_t seconds(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t state_;
};

enum class Phase { Discharging, Charging, Full };
enum class Load { Light, Heavy, Burst };

struct SimState {
    std::int64_t second = 0;
    SplitMix64 rng{0};
    Phase phase = Phase::Discharging;
    double energy_mwh = 0.0;
    std::int64_t phase_left_s = 0; // until plugged in (discharging) or unplugged (full)
    Load load = Load::Light;
    double load_target_mw = 0.0;
    double load_jitter_mw = 0.0;
    double load_mw = 0.0;
    std::int64_t load_left_s = 0;
    std::int64_t burst_due_s = 0; // seconds on battery until the next burst may start
    double charge_power_mw = 0.0; // what the charger pushes below the taper
    double charge_rate_mw = 0.0;
    double average_drain_mw = 0.0; // the smoothed drain the time-left estimate uses
    double charged_mwh = 0.0;      // all the charge ever put in, the pack's past included
};

// The charger holds its power up to 80 %, then backs off linearly, as the
// constant-voltage stage of a Li-ion charge does.
double taper(double percent) {
    if (percent <= TAPER_FROM_PERCENT) return 1.0;
    return std::max(TAPER_FLOOR, 1.0 - (1.0 - TAPER_FLOOR) * (percent - TAPER_FROM_PERCENT) /
                                           (100.0 - TAPER_FROM_PERCENT));
}

void start_load(SimState& s, Load load) {
    s.load = load;
    switch (load) {
    case Load::Light:
        s.load_target_mw = s.rng.uniform(5000.0, 9000.0);
        s.load_left_s = s.rng.seconds(90, 420);
        break;
    case Load::Heavy:
        s.load_target_mw = s.rng.uniform(12000.0, 20000.0);
        s.load_left_s = s.rng.seconds(60, 300);
        break;
    case Load::Burst:
        // Long and hard enough to take 4 points or more out of a 300 s window.
        s.load_target_mw = s.rng.uniform(35000.0, 50000.0);
        s.load_left_s = s.rng.seconds(180, 360);
        break;
    }
}

// Bursts come on a timer of time spent on battery rather than by chance per
// task, so they stay occasional yet every seed shows one within the hour.
void next_load(SimState& s) {
    if (s.burst_due_s <= 0 && s.load != Load::Burst) {
        start_load(s, Load::Burst);
        s.burst_due_s = s.rng.seconds(25 * 60, 60 * 60);
        return;
    }
    start_load(s, s.rng.uniform(0.0, 1.0) < 0.6 ? Load::Light : Load::Heavy);
}

void unplug(SimState& s) {
    s.phase = Phase::Discharging;
    s.phase_left_s = s.rng.seconds(15 * 60, 35 * 60);
    s.charge_rate_mw = 0.0;
    start_load(s, Load::Light);
    s.load_mw = s.load_target_mw;
    s.average_drain_mw = s.load_mw;
}

class SimModel {
public:
    explicit SimModel(std::uint64_t seed) {
        SimState s;
        s.rng = SplitMix64(seed ^ 0x6a09e667f3bcc909ULL);
        full_mwh_ = std::round(DESIGN_CAPACITY_MWH * s.rng.uniform(0.87, 0.93));
        s.energy_mwh = full_mwh_ * s.rng.uniform(0.45, 0.9);
        s.burst_due_s = s.rng.seconds(5 * 60, 20 * 60);
        // A pack worn this far has been through a few hundred cycles. Drawn
        // from a generator of its own, so the seed's story stays as it was.
        SplitMix64 past(seed ^ 0xbb67ae8584caa73bULL);
        s.charged_mwh = DESIGN_CAPACITY_MWH * static_cast<double>(past.seconds(150, 400));
        unplug(s);
        state_ = s;
        checkpoints_.push_back(s);
    }

    DetailedReading detailed_at(std::int64_t second) {
        std::lock_guard lock(mutex_);
        return detailed(state_at(second));
    }

    SystemBatteryInfo system_at(std::int64_t second) {
        std::lock_guard lock(mutex_);
        const SimState& s = state_at(second);
        const DetailedReading d = detailed(s);
        SystemBatteryInfo info;
        // The system query of a real machine answers in whole percent.
        info.percent = std::round(*d.percent);
        info.power_plugged = *d.power_online;
        info.secsleft = s.phase == Phase::Discharging
                            ? std::llround(3600.0 * s.energy_mwh / s.average_drain_mw)
                            : -1;
        return info;
    }

private:
    const SimState& state_at(std::int64_t second) {
        if (second < state_.second) {
            const auto index = std::min<std::size_t>(
                static_cast<std::size_t>(second / CHECKPOINT_EVERY_S), checkpoints_.size() - 1);
            state_ = checkpoints_[index];
        }
        while (state_.second < second) {
            step(state_);
            if (state_.second % CHECKPOINT_EVERY_S == 0 &&
                static_cast<std::size_t>(state_.second / CHECKPOINT_EVERY_S) == checkpoints_.size())
                checkpoints_.push_back(state_);
        }
        return state_;
    }

    void step(SimState& s) const {
        ++s.second;
        switch (s.phase) {
        case Phase::Discharging: {
            --s.burst_due_s;
            if (--s.load_left_s <= 0) next_load(s);
            // The draw wanders a little around the task's level and follows a
            // change of task within a few seconds, as a real one does.
            s.load_jitter_mw = std::clamp(s.load_jitter_mw + s.rng.uniform(-150.0, 150.0),
                                          -0.08 * s.load_target_mw, 0.08 * s.load_target_mw);
            s.load_mw += 0.3 * (s.load_target_mw + s.load_jitter_mw - s.load_mw);
            s.average_drain_mw += (s.load_mw - s.average_drain_mw) / 60.0;
            s.energy_mwh = std::max(0.0, s.energy_mwh - s.load_mw / 3600.0);
            if (--s.phase_left_s <= 0 || percent(s) < PLUG_IN_BELOW_PERCENT) {
                s.phase = Phase::Charging;
                s.charge_power_mw = s.rng.uniform(28000.0, 42000.0);
                s.charge_rate_mw = s.charge_power_mw * taper(percent(s));
                s.load_mw = 0.0;
            }
            break;
        }
        case Phase::Charging: {
            s.charge_rate_mw = s.charge_power_mw * taper(percent(s)) * s.rng.uniform(0.98, 1.02);
            s.energy_mwh += s.charge_rate_mw / 3600.0;
            s.charged_mwh += s.charge_rate_mw / 3600.0;
            if (s.energy_mwh >= full_mwh_) {
                s.energy_mwh = full_mwh_;
                s.phase = Phase::Full;
                s.charge_rate_mw = 0.0;
                s.phase_left_s = s.rng.seconds(4 * 60, 10 * 60);
            }
            break;
        }
        case Phase::Full:
            if (--s.phase_left_s <= 0) unplug(s);
            break;
        }
    }

    double percent(const SimState& s) const { return 100.0 * s.energy_mwh / full_mwh_; }

    DetailedReading detailed(const SimState& s) const {
        DetailedReading r;
        const auto full = static_cast<std::int64_t>(full_mwh_);
        const std::int64_t remaining = std::llround(s.energy_mwh);
        r.remaining_capacity_mwh = remaining;
        r.full_charged_capacity_mwh = full;
        r.designed_capacity_mwh = static_cast<std::int64_t>(DESIGN_CAPACITY_MWH);
        r.percent = static_cast<double>(remaining) * 100.0 / static_cast<double>(full);
        r.power_online = s.phase != Phase::Discharging;
        r.charging = s.phase == Phase::Charging;
        r.charge_rate_mw = s.phase == Phase::Charging ? std::llround(s.charge_rate_mw) : 0;
        r.discharge_rate_mw = s.phase == Phase::Discharging ? std::llround(s.load_mw) : 0;
        // Rest voltage of the pack from its charge, pulled down by the load
        // and pushed up by the charger.
        const double soc = s.energy_mwh / full_mwh_;
        double volts = MIN_VOLTAGE_V + 1.45 * std::pow(soc, 0.8);
        if (s.phase == Phase::Discharging) volts -= 0.008 * s.load_mw / 1000.0;
        if (s.phase == Phase::Charging) volts += 0.004 * s.charge_rate_mw / 1000.0;
        r.voltage_mv = std::llround(1000.0 * std::clamp(volts, MIN_VOLTAGE_V, MAX_VOLTAGE_V));
        // A gauge counts a cycle for each design capacity charged in.
        r.cycle_count = static_cast<std::int64_t>(s.charged_mwh / DESIGN_CAPACITY_MWH);
        r.battery_name = battery_name_from(SIM_MAKER, SIM_MODEL);
        return r;
    }

    std::mutex mutex_;
    double full_mwh_ = 0.0;
    SimState state_;
    std::vector<SimState> checkpoints_; // the state at every CHECKPOINT_EVERY_S seconds
};

class SimClock {
public:
    explicit SimClock(std::function<double()> elapsed_seconds)
        : elapsed_seconds_(std::move(elapsed_seconds)) {
        if (!elapsed_seconds_) {
            const auto start = std::chrono::steady_clock::now();
            elapsed_seconds_ = [start] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                    .count();
            };
        }
    }
    std::int64_t whole_seconds() const {
        const double elapsed = elapsed_seconds_();
        // A clock that answers nonsense (NaN, negative) reads as the start.
        if (!(elapsed > 0.0)) return 0;
        return static_cast<std::int64_t>(std::floor(std::min(elapsed, 1e18)));
    }

private:
    std::function<double()> elapsed_seconds_;
};

struct SimShared {
    SimShared(std::uint64_t seed, std::function<double()> elapsed)
        : model(seed), clock(std::move(elapsed)) {}
    SimModel model;
    SimClock clock;
};

class SimSystemQuery final : public SystemBatteryQuery {
public:
    explicit SimSystemQuery(std::shared_ptr<SimShared> shared) : shared_(std::move(shared)) {}
    std::optional<SystemBatteryInfo> query() override {
        return shared_->model.system_at(shared_->clock.whole_seconds());
    }

private:
    std::shared_ptr<SimShared> shared_;
};

class SimDetailedSource final : public DetailedBatterySource {
public:
    explicit SimDetailedSource(std::shared_ptr<SimShared> shared) : shared_(std::move(shared)) {}
    std::optional<DetailedReading> read() override {
        return shared_->model.detailed_at(shared_->clock.whole_seconds());
    }

private:
    std::shared_ptr<SimShared> shared_;
};

} // namespace

SimBatteryParts create_sim_battery(std::uint64_t seed, std::function<double()> elapsed_seconds) {
    auto shared = std::make_shared<SimShared>(seed, std::move(elapsed_seconds));
    return {std::make_unique<SimSystemQuery>(shared), std::make_unique<SimDetailedSource>(shared)};
}

} // namespace cellora::platform
