#include "analysis/live_status.h"

#include "core/rounding.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace cellora {

namespace {

std::string capacity_text(std::optional<std::int64_t> mwh) {
    return mwh ? fmt::format("{} mWh", *mwh) : std::string(CARD_EMPTY_VALUE);
}

std::string health_text(const PowerStatus& reading) {
    const auto full = reading.full_charged_capacity_mwh();
    const auto designed = reading.designed_capacity_mwh();
    if (!full || !designed || *full == 0 || *designed == 0) return CARD_EMPTY_VALUE;
    // In doubles from the start: a product in integers could overflow on a
    // driver's garbage value, and the quotient is the same for real figures.
    const double health = static_cast<double>(*full) * 100.0 / static_cast<double>(*designed);
    return fmt::format("{:.1f}%", health);
}

std::string voltage_text(std::optional<std::int64_t> mv) {
    if (!mv) return CARD_EMPTY_VALUE;
    return fmt::format("{:.3f} V", static_cast<double>(*mv) / 1000.0);
}

// Charging mode here also trusts the battery's own flag, unlike the mains
// test of the header, so a card can show a charge power on a machine that
// reports charging without mains.
std::string base_power_text(const PowerStatus& reading) {
    const bool charging_mode = reading.power_plugged || reading.charging().value_or(false);
    const auto charge = reading.charge_rate_mw();
    const auto discharge = reading.discharge_rate_mw();
    if (charging_mode && charge && *charge != 0)
        return fmt::format("功率 {:.1f} W", static_cast<double>(*charge) / 1000.0);
    if (!charging_mode && discharge && *discharge != 0)
        return fmt::format("放电 {:.1f} W", static_cast<double>(*discharge) / 1000.0);
    return CARD_EMPTY_VALUE;
}

// Halves go to the even neighbour. A double that prints as x.5 is exactly
// x.5, so rounding in the default mode decides on the exact value.

} // namespace

void merge_reading(LatestStatus& latest, const PowerStatus& reading) {
    if (!latest.status) {
        latest.status = reading;
        return;
    }
    PowerStatus& held = *latest.status;
    held.percent = reading.percent;
    held.secsleft = reading.secsleft;
    held.power_plugged = reading.power_plugged;
    // The detailed keys come and go together, nulls included.
    if (reading.detail) held.detail = reading.detail;
}

void update_full_capacity(std::optional<std::int64_t>& held, const PowerStatus& reading) {
    const auto full = reading.full_charged_capacity_mwh();
    if (full && *full != 0) held = *full;
}

InfoCards info_cards(const PowerStatus& reading) {
    return {
        capacity_text(reading.remaining_capacity_mwh()),
        capacity_text(reading.full_charged_capacity_mwh()),
        capacity_text(reading.designed_capacity_mwh()),
        health_text(reading),
        voltage_text(reading.voltage_mv()),
        base_power_text(reading),
    };
}

std::string_view card_display_text(std::string_view value) {
    return value.empty() ? std::string_view(CARD_EMPTY_VALUE) : value;
}

ChargePower charge_power(const PowerStatus& reading) {
    if (!reading.power_plugged) return {};
    const auto rate = reading.charge_rate_mw();
    if (!rate) return {};
    if (*rate != 0) {
        const double watts = static_cast<double>(*rate) / 1000.0;
        return {fmt::format("充电功率: {:.1f} W", watts), watts};
    }
    if (reading.percent < 100.0) return {CARE_MODE_TEXT, std::nullopt};
    return {};
}

std::string percent_line(double percent) {
    return fmt::format("当前电量: {:.1f}%", percent);
}

std::string error_percent_line(std::string_view message) {
    return fmt::format("错误: {}", message);
}

std::string status_line(const PowerStatus& reading, double usage_seconds,
                        const ChargePower& power) {
    if (!reading.power_plugged) {
        const auto seconds =
            usage_seconds > 0.0 ? static_cast<std::int64_t>(std::floor(usage_seconds)) : 0;
        return fmt::format("状态: 使用电池{}已使用: {}小时{}分", STATUS_PART_SEPARATOR,
                           seconds / 3600, seconds % 3600 / 60);
    }
    if (power.text.empty()) return "状态: 正在充电";
    return fmt::format("状态: 正在充电{}{}", STATUS_PART_SEPARATOR, power.text);
}

std::string tooltip_text(const PowerStatus& reading, const ChargePower& power) {
    const char* plugged_text = reading.power_plugged ? "正在充电" : "使用电池";
    const double shown = round_half_even(reading.percent);
    if (power.watts) return fmt::format("{:.0f}% {} {:.1f}W", shown, plugged_text, *power.watts);
    return fmt::format("{:.0f}% {}", shown, plugged_text);
}

bool tray_charging_flag(const PowerStatus& reading) {
    return reading.charging().value_or(reading.power_plugged);
}

std::int64_t truncated_percent(double percent) {
    if (std::isnan(percent)) return 0;
    // Far beyond any charge, but keeps the conversion defined.
    constexpr double LIMIT = 1e15;
    return static_cast<std::int64_t>(std::trunc(std::fmax(-LIMIT, std::fmin(LIMIT, percent))));
}

TrayKey tray_key(const PowerStatus& reading, std::string_view style) {
    return {truncated_percent(reading.percent), tray_charging_flag(reading), std::string(style)};
}

std::optional<Balloon> power_source_balloon(std::optional<bool> previous_plugged,
                                            const PowerStatus& reading) {
    if (!previous_plugged || *previous_plugged == reading.power_plugged) return std::nullopt;
    if (reading.power_plugged)
        return Balloon{POWER_BALLOON_TITLE,
                       fmt::format("已接通电源，当前电量 {:.1f}%。", reading.percent)};
    return Balloon{POWER_BALLOON_TITLE,
                   fmt::format("已切换为使用电池，当前电量 {:.1f}%。", reading.percent)};
}

LiveUpdate LiveStatus::step(const ReadingOutcome& outcome, LocalTime now,
                            const LiveSettings& settings) {
    if (const auto* failure = std::get_if<ReadingFailure>(&outcome)) {
        // The held mains state survives, so a change of source during a run
        // of failures is still announced at the next good reading.
        LiveUpdate update;
        update.percent_line = error_percent_line(failure->message);
        return update;
    }
    return step_reading(std::get<PowerStatus>(outcome), now, settings);
}

LiveUpdate LiveStatus::step_reading(const PowerStatus& reading, LocalTime now,
                                    const LiveSettings& settings) {
    merge_reading(latest_, reading);
    update_full_capacity(full_capacity_mwh_, reading);

    double usage_seconds = 0.0;
    if (reading.power_plugged) {
        on_battery_since_.reset();
    } else {
        if (!on_battery_since_) on_battery_since_ = now;
        usage_seconds = seconds_between(*on_battery_since_, now);
    }

    LiveUpdate update;
    const ChargePower power = charge_power(reading);
    update.percent_line = percent_line(reading.percent);
    update.status_line = status_line(reading, usage_seconds, power);

    // Tracked while the toggle is off too, so switching it on never announces
    // a change that happened before.
    if (settings.power_state_notify)
        update.balloon = power_source_balloon(last_power_state_for_notify_, reading);
    last_power_state_for_notify_ = reading.power_plugged;
    update.reminder = reminders_.step(reading, settings.reminders, now);

    update.tooltip = tooltip_text(reading, power);
    TrayKey key = tray_key(reading, settings.tray_icon_style);
    if (key != last_tray_state_) {
        update.tray_picture = TrayPicture{reading.percent, key.charging, key.style};
        last_tray_state_ = std::move(key);
    }

    update.cards = info_cards(reading);
    return update;
}

void LiveStatus::set_predicted_times(std::optional<LocalTime> end, std::optional<LocalTime> full) {
    latest_.predicted_end_time = end;
    latest_.predicted_full_time = full;
}

} // namespace cellora
