// Writes a year (or any number of days) of battery_log.csv as the program
// writes it, for the load and memory benchmarks: 1 Hz rows through the
// program's own row format, in a day of use made of discharging stretches,
// charging stretches up to full, and gaps where the laptop slept.
//
//   gen_log OUT DAYS [--kind=walk|linux|windows] [--seed=N]
//
// The kind is what the percent column holds:
//   walk     a fresh fractional percent every second (a random walk with
//            Gaussian steps of 0.002 points): the hardest case for packing
//   linux    the kernel's integer `capacity`, as the Linux reader logs it
//   windows  the controller's remaining ÷ full-charge capacity, the remaining
//            capacity whole mWh of a 50,000 mWh battery refreshed every 5 to
//            15 seconds, as the Windows reader logs it
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "core/local_time.h"
#include "core/log_format.h"

namespace {

using namespace cellora;

enum class Kind { walk, linux_capacity, windows_ratio };

constexpr double FULL_MWH = 50'000.0;

struct Options {
    std::string out;
    double days = 0.0;
    Kind kind = Kind::walk;
    unsigned seed = 7;
};

bool parse(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    options.out = argv[1];
    options.days = std::strtod(argv[2], nullptr);
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--kind=walk")
            options.kind = Kind::walk;
        else if (arg == "--kind=linux")
            options.kind = Kind::linux_capacity;
        else if (arg == "--kind=windows")
            options.kind = Kind::windows_ratio;
        else if (arg.starts_with("--seed="))
            options.seed = static_cast<unsigned>(std::strtoul(argv[i] + 7, nullptr, 10));
        else
            return false;
    }
    return options.days > 0.0;
}

class Writer {
public:
    Writer(std::FILE* file, Kind kind, unsigned seed)
        : file_(file), kind_(kind), cadence_(seed + 1) {}

    void row(LocalTime time, double percent, std::int64_t secsleft, bool plugged) {
        const std::string line = format_log_row(time, logged_percent(percent), secsleft, plugged);
        std::fwrite(line.data(), 1, line.size(), file_);
    }

private:
    double logged_percent(double percent) {
        switch (kind_) {
        case Kind::walk:
            return percent;
        case Kind::linux_capacity:
            return std::floor(percent);
        case Kind::windows_ratio:
            if (wait_ <= 0) {
                remaining_mwh_ = std::round(percent * FULL_MWH / 100.0);
                wait_ = std::uniform_int_distribution<int>(5, 15)(cadence_);
            }
            --wait_;
            return remaining_mwh_ / FULL_MWH * 100.0;
        }
        return percent;
    }

    std::FILE* file_;
    Kind kind_;
    std::mt19937 cadence_;
    double remaining_mwh_ = FULL_MWH;
    int wait_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: gen_log OUT DAYS [--kind=walk|linux|windows] [--seed=N]\n");
        return 2;
    }
    std::FILE* file = std::fopen(options.out.c_str(), "wb");
    if (!file) {
        std::perror(options.out.c_str());
        return 1;
    }
    std::fwrite(LOG_HEADER.data(), 1, LOG_HEADER.size(), file);
    Writer writer(file, options.kind, options.seed);
    std::mt19937 rnd(options.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.002);
    LocalTime t = from_civil({2025, 12, 1, 8, 0, 0, 0});
    const LocalTime end = add_seconds(t, options.days * 86'400);
    double percent = 100.0;
    while (t < end) {
        // One stretch: charging, a sleep gap, or discharging.
        const double r = unit(rnd);
        double rate = 0.0; // points a second
        long seconds = 0;
        bool plugged = false;
        if (percent < 20 || (r < 0.25 && percent < 90)) {
            plugged = true;
            rate = (40 + 30 * unit(rnd)) / 3600;
            seconds = static_cast<long>(std::min((100 - percent) / rate, 3.0 * 3600));
        } else if (r < 0.35) {
            t = add_seconds(t, 600 + std::floor(unit(rnd) * (8 * 3600 - 600)));
            continue;
        } else {
            rate = -(6 + 24 * unit(rnd)) / 3600;
            seconds = 600 + static_cast<long>(unit(rnd) * (3 * 3600 - 600));
        }
        for (long i = 0; i < seconds && t < end; ++i) {
            percent = std::clamp(percent + rate + noise(rnd), 0.0, 100.0);
            const auto secsleft = rate < 0 ? static_cast<std::int64_t>(percent / -rate) : -1;
            writer.row(t, percent, secsleft, plugged);
            t = add_seconds(t, 1.0);
        }
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
