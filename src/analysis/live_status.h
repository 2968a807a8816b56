#pragma once
// The once-a-second refresh of the header lines, the six information cards,
// the tray tooltip and picture, the power-source balloon and the charge
// reminders. The window only applies what `LiveStatus::step` returns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/balloon.h"
#include "analysis/charge_reminders.h"
#include "core/battery_status.h"
#include "core/local_time.h"

namespace cellora {

// The status line is read back by the tray popup: it splits at the
// separator and picks the part that names a power or the care mode. No other
// part of the line contains either word.
inline constexpr const char* STATUS_PART_SEPARATOR = " | ";
inline constexpr const char* POWER_WORD = "功率";
inline constexpr const char* CARE_MODE_TEXT = "底层养护模式";

inline constexpr const char* POWER_BALLOON_TITLE = "电源状态变化";
// What a card shows while its value is unknown.
inline constexpr const char* CARD_EMPTY_VALUE = "-";

// The card titles in grid order: card i sits in row i / 2, column i % 2.
inline constexpr std::array<const char*, 6> INFO_CARD_TITLES = {
    "剩余容量", "满充容量", "设计容量", "健康度", "电压", "底层功率",
};

// The most recent reading as the tray popup sees it. A reading without the
// detailed keys leaves the earlier detailed values in place; the predicted
// times belong to the sampling run, which overwrites both every time.
struct LatestStatus {
    std::optional<PowerStatus> status; // none before the first good reading
    std::optional<LocalTime> predicted_end_time;
    std::optional<LocalTime> predicted_full_time;
    bool operator==(const LatestStatus&) const = default;
};

void merge_reading(LatestStatus& latest, const PowerStatus& reading);

// Keeps the last non-zero full-charge capacity; a reading without one (or
// with 0) leaves the held value alone.
void update_full_capacity(std::optional<std::int64_t>& held, const PowerStatus& reading);

// The card values in INFO_CARD_TITLES order, as shown ("-" when unknown).
struct InfoCards {
    std::string remaining_capacity;
    std::string full_capacity;
    std::string designed_capacity;
    std::string health;
    std::string voltage;
    std::string base_power;
    bool operator==(const InfoCards&) const = default;
};

InfoCards info_cards(const PowerStatus& reading);

// The value a card shows for the text written to it.
std::string_view card_display_text(std::string_view value);

// Power of the header and the tooltip. Only a connected machine that takes
// a non-zero charge rate has a value; connected at a zero rate below full is
// the battery-care mode, which has a text but no value.
struct ChargePower {
    std::string text; // empty when there is nothing to say
    std::optional<double> watts;
    bool operator==(const ChargePower&) const = default;
};

ChargePower charge_power(const PowerStatus& reading);

std::string percent_line(double percent);
std::string error_percent_line(std::string_view message);
// `usage_seconds` counts only on battery; a negative span (the wall clock was
// set back) shows as zero.
std::string status_line(const PowerStatus& reading, double usage_seconds, const ChargePower& power);
// The percent without decimals, halves going to the even neighbour.
std::string tooltip_text(const PowerStatus& reading, const ChargePower& power);

// The charging flag of the tray picture: the reading's own flag when it has
// one, else whether mains is connected.
bool tray_charging_flag(const PowerStatus& reading);

// The whole-number part of a percent, cut toward zero (NaN counts as 0). The
// tray picture is redrawn when it changes, and the popup shows it.
std::int64_t truncated_percent(double percent);

// What decides whether the tray picture must be drawn again.
struct TrayKey {
    std::int64_t percent = 0;
    bool charging = false;
    std::string style;
    bool operator==(const TrayKey&) const = default;
};

TrayKey tray_key(const PowerStatus& reading, std::string_view style);

// The balloon for a change of mains state, or none when nothing changed or
// there was no earlier state to compare with.
std::optional<Balloon> power_source_balloon(std::optional<bool> previous_plugged,
                                            const PowerStatus& reading);

// The picture to draw: the percent as read (the picture rounds and clamps
// for itself), the charging flag and the style.
struct TrayPicture {
    double percent = 0.0;
    bool charging = false;
    std::string style;
    bool operator==(const TrayPicture&) const = default;
};

// What one refresh shows and does. After a failed reading only the two lines
// change: everything optional is then absent and keeps its earlier state.
struct LiveUpdate {
    std::string percent_line;
    std::string status_line;
    std::optional<InfoCards> cards;
    std::optional<std::string> tooltip;
    std::optional<TrayPicture> tray_picture;
    std::optional<Balloon> balloon;  // the power source changed
    std::optional<Balloon> reminder; // low battery or the charge limit
};

struct ReadingFailure {
    std::string message;
};
using ReadingOutcome = std::variant<PowerStatus, ReadingFailure>;

// The settings as the refresh reads them on each run.
struct LiveSettings {
    bool power_state_notify = true;
    std::string tray_icon_style = "default";
    ReminderLevels reminders;
};

// The memory of the refresh between runs, and the shared latest status.
class LiveStatus {
public:
    LiveUpdate step(const ReadingOutcome& outcome, LocalTime now, const LiveSettings& settings);

    // Written by each successful sampling run; none clears a time.
    void set_predicted_times(std::optional<LocalTime> end, std::optional<LocalTime> full);

    const LatestStatus& latest_status() const { return latest_; }
    std::optional<std::int64_t> latest_full_capacity_mwh() const { return full_capacity_mwh_; }

private:
    LiveUpdate step_reading(const PowerStatus& reading, LocalTime now,
                            const LiveSettings& settings);

    LatestStatus latest_;
    std::optional<std::int64_t> full_capacity_mwh_;
    // Counts from the first reading on battery that this process saw, not
    // from the moment mains was removed.
    std::optional<LocalTime> on_battery_since_;
    std::optional<bool> last_power_state_for_notify_;
    std::optional<TrayKey> last_tray_state_;
    ChargeReminders reminders_;
};

} // namespace cellora
