#pragma once
// When a sampling run rebuilds the session list: the list follows the last
// point of the run's view, but only when what a card of the running stretch
// would show can have changed, or after a pause in sampling.
#include <optional>

#include "analysis/plot_view.h"

namespace cellora {

// Two view points further apart than this mean sampling paused (or the view
// is thinned that far), and the list is rebuilt every run.
inline constexpr double LIST_REFRESH_GAP_SECONDS = 60.0;

// The last percent of the view and whether its last state is charging (full
// counts as not charging); each null for an empty view.
struct ListRefreshKey {
    std::optional<double> percent;
    std::optional<bool> charging;
    bool operator==(const ListRefreshKey&) const = default;
};

ListRefreshKey list_refresh_key(const PlotPoints& plot);

// Due when nothing is stored yet, when the key differs from the stored one,
// or when the last two view times are more than a minute apart.
bool list_refresh_due(const std::optional<ListRefreshKey>& stored, const PlotPoints& plot);

} // namespace cellora
