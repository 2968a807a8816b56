/*
 * Decides when a sampling run rebuilds the session list, comparing the view's last percent and
 * charging state with the stored key and checking for sampling gaps.
 */
#include "ui/history_refresh.h"

namespace cellora {

ListRefreshKey list_refresh_key(const PlotPoints& plot) {
    if (plot.empty()) return {};
    return {plot.percents.back(), plot.states.back() == STATE_CHARGING};
}

bool list_refresh_due(const std::optional<ListRefreshKey>& stored, const PlotPoints& plot) {
    if (!stored || *stored != list_refresh_key(plot)) return true;
    const std::size_t n = plot.times.size();
    return n >= 2 &&
           seconds_between(plot.times[n - 2], plot.times[n - 1]) > LIST_REFRESH_GAP_SECONDS;
}

} // namespace cellora
