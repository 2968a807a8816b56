/*
 * Cuts the series into finished sessions, each ending at a state change or at a spacing above the
 * gap threshold. get_history_sessions walks the breaks kept by the series' SessionIndex, newest
 * first, pairing each break with the one before it. The stretch after the newest break is left out
 * as unfinished. get_history_sessions_full_scan derives the threshold again from the median
 * spacing and walks every sample to find the same breaks.
 */
#include "analysis/history_sessions.h"

#include <algorithm>
#include <span>
#include <utility>

#include "analysis/chart_geometry.h"

namespace cellora {

namespace {

struct SessionEnd {
    std::size_t index = 0;
    SamplePoint point;
};

// Adds the stretch first..last unless it is a short one of several samples.
void add_session(const SessionEnd& first, const SessionEnd& last, StateCode state,
                 std::vector<HistorySession>& out) {
    HistorySession s;
    s.start_time = first.point.time;
    s.end_time = last.point.time;
    s.duration_seconds = (s.end_time.us - s.start_time.us) / US_PER_SECOND;
    // A one-sample stretch is kept whatever its length; e.g. samples 30 s apart spanning 50 s are
    // dropped, while a lone sample is kept.
    if (last.index > first.index && s.duration_seconds < MIN_SESSION_SECONDS) return;
    s.start_percent = first.point.percent;
    s.end_percent = last.point.percent;
    s.state_code = state;
    out.push_back(s);
}

// A break at index parts samples index - 1 and index, so index 0 is free to
// mean "no more".
struct Break {
    std::size_t index = 0;
    BreakSides sides;
};

// Yields the breaks of the series from the newest back.
class BreaksBackwards {
public:
    BreaksBackwards(const SessionIndex& index, double threshold)
        : states_(index.state_breaks()), state_sides_(index.state_break_sides()),
          wide_(index.wide_spacings()), threshold_(threshold) {}

    Break next() {
        while (!wide_.empty() && !is_gap(wide_.back())) wide_ = wide_.first(wide_.size() - 1);
        const std::size_t by_state = states_.empty() ? 0 : states_.back();
        const std::size_t by_gap = wide_.empty() ? 0 : wide_.back().index;
        // The larger index is the newer break; index 0 stands for none left in either list.
        Break newest{std::max(by_state, by_gap), {}};
        if (newest.index != 0 && by_gap == newest.index) {
            newest.sides = wide_.back().sides;
            wide_ = wide_.first(wide_.size() - 1);
        }
        // When a state change and a gap fall on the same index, both are consumed and the state
        // change's sides win.
        if (newest.index != 0 && by_state == newest.index) {
            newest.sides = state_sides_.back();
            states_ = states_.first(states_.size() - 1);
            state_sides_ = state_sides_.first(state_sides_.size() - 1);
        }
        return newest;
    }

private:
    // The arithmetic of seconds_between, so that this cut and the full walk
    // agree on a spacing that equals the threshold.
    bool is_gap(const WideSpacing& w) const {
        return static_cast<double>(w.spacing_us) / US_PER_SECOND > threshold_;
    }

    std::span<const std::size_t> states_;
    std::span<const BreakSides> state_sides_;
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
    Break end = breaks.next();
    while (end.index != 0) {
        const Break start = breaks.next();
        const SessionEnd first = start.index != 0
                                     ? SessionEnd{start.index, start.sides.after}
                                     : SessionEnd{0, {series.time(0), series.percent(0)}};
        // The session's state is read at its first sample, and it ends at the sample just before
        // the break.
        add_session(first, {end.index - 1, end.sides.before}, series.state(first.index), out);
        end = start;
    }
    return out;
}

std::vector<HistorySession> get_history_sessions_full_scan(const SampleSeries& series) {
    std::vector<HistorySession> out;
    const std::size_t n = series.size();
    if (n < 2) return out;
    // The series read in order, a piece at a time.
    constexpr std::size_t PIECE = 1 << 16;
    std::vector<LocalTime> times(PIECE);
    std::vector<StateCode> states(PIECE);
    const auto for_each_sample = [&](auto visit) {
        for (std::size_t from = 0; from < n; from += PIECE) {
            const std::size_t count = std::min(PIECE, n - from);
            series.gather(from, 1, std::span(times).first(count), {},
                          std::span(states).first(count));
            for (std::size_t k = 0; k < count; ++k) visit(from + k, times[k], states[k]);
        }
    };
    std::vector<double> spacings;
    spacings.reserve(n - 1);
    LocalTime previous;
    for_each_sample([&](std::size_t i, LocalTime t, StateCode) {
        if (i > 0) spacings.push_back(seconds_between(previous, t));
        previous = t;
    });
    // Two passes are needed because the threshold depends on the median of every spacing before
    // any cut is made; the spacings are then released.
    const double threshold = gap_threshold_for_median(median_of(spacings));
    spacings = {};

    std::vector<std::pair<std::size_t, std::size_t>> closed;
    std::size_t start = 0;
    // The initial value never matters, because the test runs only from i > 0, after the first
    // sample has set it.
    StateCode previous_state = STATE_CHARGING;
    for_each_sample([&](std::size_t i, LocalTime t, StateCode state) {
        // A stretch is closed only at a break, so the last one stays open, like the in-progress
        // stretch of the indexed cut.
        if (i > 0 && (state != previous_state || seconds_between(previous, t) > threshold)) {
            closed.emplace_back(start, i - 1);
            start = i;
        }
        previous = t;
        previous_state = state;
    });
    const auto end_of = [&](std::size_t i) {
        return SessionEnd{i, {series.time(i), series.percent(i)}};
    };
    // closed is oldest first; walking it in reverse gives the newest-first order of
    // get_history_sessions.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        add_session(end_of(it->first), end_of(it->second), series.state(it->first), out);
    return out;
}

} // namespace cellora
