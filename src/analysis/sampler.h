#pragma once
// One sampling run of the window, apart from reading the battery and writing
// the log: the caller reads, calls begin_sample, writes the log line, then
// calls finish_sample and applies what it returns.
#include <cstddef>
#include <optional>
#include <string>

#include "analysis/forecast.h"
#include "analysis/plot_view.h"
#include "analysis/sample_series.h"
#include "analysis/stride_cache.h"
#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

struct HighDrainNotice {
    std::string title;
    std::string message;
};

struct SampleRun {
    LocalTime now;
    StateCode state = STATE_ON_BATTERY; // as the sample was taken
    // Percent per hour since the previous run; none on the first run and
    // when the clock did not move forward.
    std::optional<double> rate_per_hour;
    // Where the high-drain window of this run starts, when one was found.
    std::optional<std::size_t> high_drain_start;
    std::optional<HighDrainNotice> notice;
    PlotView plot_view;
    Forecast forecast; // its line, times and curve
};

// Holds the memories that live across runs: the previous sample for the
// instantaneous rate and the time of the last high-drain notice. A clear of
// the series leaves both alone.
class Sampler {
public:
    explicit Sampler(SampleSeries& series) : series_(series) {}

    // Appends the reading's sample at `now`. A second call without
    // finish_sample replaces the pending run (its sample stays in the series).
    void begin_sample(const PowerStatus& reading, LocalTime now);

    // The rest of the run. `high_drain_notify` is the setting as it stands
    // now. Throws std::logic_error without a pending begin_sample.
    SampleRun finish_sample(bool high_drain_notify);

    std::optional<LocalTime> last_fast_warning_time() const { return last_fast_warning_time_; }

private:
    struct Pending {
        PowerStatus reading;
        LocalTime now;
        StateCode state;
    };

    std::optional<double> take_rate(double percent, LocalTime now);

    SampleSeries& series_;
    // The plot view's samples, kept from run to run.
    StrideCache plot_strides_;
    std::optional<Pending> pending_;
    std::optional<LocalTime> last_for_rate_time_;
    double last_for_rate_percent_ = 0.0;
    std::optional<LocalTime> last_fast_warning_time_;
};

} // namespace cellora
