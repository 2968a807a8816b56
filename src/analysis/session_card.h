#pragma once
// The texts and colour of one history-session card.
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/history_sessions.h"
#include "core/local_time.h"

namespace cellora {

struct CalendarDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    bool operator==(const CalendarDate&) const = default;
};

CalendarDate date_of(LocalTime t);

struct SessionCardTexts {
    std::string percent_text;
    std::string state_word;
    std::string color; // of the percent text and the rate text
    std::string rate_text;
    std::string rate_label;
    std::string time_range;
    std::string duration_text;
    bool operator==(const SessionCardTexts&) const = default;
};

// `full_capacity_mwh` is the latest known full-charge capacity, also for old
// sessions; without one (or with 0) the card shows a speed instead of a power.
// `today` decides whether the start time needs its date.
SessionCardTexts session_card_texts(const HistorySession& session,
                                    std::optional<std::int64_t> full_capacity_mwh,
                                    CalendarDate today);

} // namespace cellora
