#include "analysis/history_sessions.h"

#include <algorithm>
#include <span>
#include <utility>

#include "analysis/chart_geometry.h"

namespace cellora {

namespace {

// Adds the stretch first..last unless it is a short one of several samples.
void add_session(const SampleSeries& series, std::size_t first, std::size_t last,
                 std::vector<HistorySession>& out) {
    HistorySession s;
    s.start_time = series.time(first);
    s.end_time = series.time(last);
    s.duration_seconds = (s.end_time.us - s.start_time.us) / US_PER_SECOND;
    if (last > first && s.duration_seconds < MIN_SESSION_SECONDS) return;
    s.start_percent = series.percent(first);
    s.end_percent = series.percent(last);
    s.state_code = series.state(first);
    out.push_back(s);
}

// Yields the breaks of the series from the newest back. A break at i parts
// samples i - 1 and i, so 0 is free to mean "no more".
class BreaksBackwards {
public:
    BreaksBackwards(const SessionIndex& index, double threshold)
        : states_(index.state_breaks()), wide_(index.wide_spacings()), threshold_(threshold) {}

    std::size_t next() {
        while (!wide_.empty() && !is_gap(wide_.back())) wide_ = wide_.first(wide_.size() - 1);
        const std::size_t by_state = states_.empty() ? 0 : states_.back();
        const std::size_t by_gap = wide_.empty() ? 0 : wide_.back().index;
        const std::size_t newest = std::max(by_state, by_gap);
        if (newest != 0 && by_state == newest) states_ = states_.first(states_.size() - 1);
        if (newest != 0 && by_gap == newest) wide_ = wide_.first(wide_.size() - 1);
        return newest;
    }

private:
    // The arithmetic of seconds_between, so that this cut and the full walk
    // agree on a spacing that equals the threshold.
    bool is_gap(const WideSpacing& w) const {
        return static_cast<double>(w.spacing_us) / US_PER_SECOND > threshold_;
    }

    std::span<const std::size_t> states_;
    std::span<const WideSpacing> wide_;
    double threshold_;
};

} // namespace

std::vector<HistorySession> get_history_sessions(const SampleSeries& series) {
    std::vector<HistorySession> out;
    if (series.size() < 2) return out;
    const SessionIndex& index = series.session_index();
    BreaksBackwards breaks(index, index.gap_threshold());
    // The stretch after the newest break is still in progress.
    std::size_t end_break = breaks.next();
    while (end_break != 0) {
        const std::size_t start_break = breaks.next();
        add_session(series, start_break, end_break - 1, out);
        end_break = start_break;
    }
    return out;
}

std::vector<HistorySession> get_history_sessions_full_scan(const SampleSeries& series) {
    std::vector<HistorySession> out;
    const std::size_t n = series.size();
    if (n < 2) return out;
    std::vector<double> spacings;
    spacings.reserve(n - 1);
    for (std::size_t i = 1; i < n; ++i)
        spacings.push_back(seconds_between(series.time(i - 1), series.time(i)));
    const double threshold = gap_threshold_for_median(median_of(spacings));

    std::vector<std::pair<std::size_t, std::size_t>> closed;
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (series.state(i) != series.state(i - 1) ||
            seconds_between(series.time(i - 1), series.time(i)) > threshold) {
            closed.emplace_back(start, i - 1);
            start = i;
        }
    }
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        add_session(series, it->first, it->second, out);
    return out;
}

} // namespace cellora
