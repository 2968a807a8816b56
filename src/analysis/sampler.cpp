/*
 * Splits one sampling run into two calls that share a pending reading. begin_sample classifies the
 * reading and appends it to the shared series at once. finish_sample consumes that reading to
 * derive the rate and to mark, and possibly announce, a high-drain window. It then rebuilds the
 * plot view through the kept stride cache and forecasts the runtime. The rate's previous sample
 * and the last notice time persist in members across runs.
 */
#include "analysis/sampler.h"

#include <stdexcept>
#include <utility>

#include "analysis/high_drain.h"

namespace cellora {

void Sampler::begin_sample(const PowerStatus& reading, LocalTime now) {
    const StateCode state = classify_reading(reading);
    series_.append(now, reading.percent, state);
    pending_ = Pending{reading, now, state};
}

std::optional<double> Sampler::take_rate(double percent, LocalTime now) {
    std::optional<double> rate;
    // The rate needs a strictly later previous time; an equal or earlier clock yields none but
    // still becomes the new reference. E.g. 80% then 78% half an hour later gives -2 / 0.5 = -4
    // %/h.
    if (last_for_rate_time_ && now > *last_for_rate_time_)
        rate = (percent - last_for_rate_percent_) /
               (seconds_between(*last_for_rate_time_, now) / 3600.0);
    last_for_rate_time_ = now;
    last_for_rate_percent_ = percent;
    return rate;
}

SampleRun Sampler::finish_sample(bool high_drain_notify) {
    if (!pending_) throw std::logic_error("finish_sample without begin_sample");
    // Moved out and reset before any work, so a second finish_sample without a new begin_sample
    // throws.
    const Pending run = std::move(*pending_);
    pending_.reset();

    SampleRun out;
    out.now = run.now;
    out.state = run.state;
    // Taken on every run, plugged in or not, so the next run measures from this sample.
    out.rate_per_hour = take_rate(run.reading.percent, run.now);

    if (!run.reading.power_plugged) {
        out.high_drain_start = find_high_drain_window(series_);
        if (out.high_drain_start) {
            mark_high_drain(series_, *out.high_drain_start);
            // True before any notice was ever given; otherwise only once more than the cooldown
            // has passed since the last one.
            const bool cooled_down =
                !last_fast_warning_time_ || seconds_between(*last_fast_warning_time_, run.now) >
                                                HIGH_DRAIN_NOTICE_COOLDOWN_SECONDS;
            // The window is marked regardless; the notice also needs the setting, the cooldown and
            // previous_window_drained.
            if (high_drain_notify && cooled_down &&
                previous_window_drained(series_, *out.high_drain_start)) {
                out.notice = HighDrainNotice{HIGH_DRAIN_NOTICE_TITLE, HIGH_DRAIN_NOTICE_MESSAGE};
                last_fast_warning_time_ = run.now;
            }
        }
    }

    // Built after the marking, so the plot view reads the states this run just marked.
    out.plot_view = PlotView(series_, &plot_strides_);
    out.forecast =
        forecast_runtime(run.reading, run.now, out.rate_per_hour, out.plot_view.points());
    return out;
}

} // namespace cellora
