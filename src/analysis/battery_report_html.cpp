/*
 * Builds the battery report as a single HTML string. battery_report_html writes the head with the
 * inline STYLE sheet and a title line, then appends the battery, capacity, usage and endurance
 * sections in that order. Each section helper appends to the same output string. Text taken from
 * the report goes through escape_html before it enters the markup. The two chart SVGs come from
 * capacity_chart_svg and daily_use_chart_svg and are inserted unescaped. Missing optional values
 * are shown as "-" through or_dash and percent_or_dash.
 */
#include "analysis/battery_report_html.h"

#include <fmt/format.h>

#include "analysis/battery_health.h"
#include "analysis/battery_report_markup.h"
#include "analysis/battery_report_svg.h"
#include "analysis/forecast.h"

namespace cellora {

namespace {

// The only stylesheet, placed in the head. The print block and @page lay the page out on A4 and
// keep figures, table rows and session items from splitting across pages. The .key rules draw the
// legend swatches in the capacity figure caption, and the dashed variant matches the dashed design
// line in the SVG.
constexpr const char* STYLE = R"(
:root { color-scheme: light; }
body { margin: 0; background: #f3f3f3; color: #212529;
  font-family: system-ui, "Microsoft YaHei UI", "Microsoft YaHei", "PingFang SC",
    "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif;
  font-size: 14px; line-height: 1.5; }
main { max-width: 760px; margin: 0 auto; padding: 24px; background: #fff; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 17px; margin: 28px 0 10px; padding-bottom: 4px; border-bottom: 2px solid #0078d4; }
h3 { font-size: 15px; margin: 16px 0 8px; }
.meta, .note { color: #6c757d; }
table { border-collapse: collapse; width: 100%; margin: 8px 0; }
th, td { padding: 4px 8px; border-bottom: 1px solid #dee2e6; text-align: left; }
th { background: #f8f9fa; font-weight: 600; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
table.facts th { width: 30%; }
figure { margin: 8px 0; }
figure svg { display: block; width: 100%; height: auto; }
.key { display: inline-block; width: 18px; height: 0; border-top: 2px solid; vertical-align: middle; margin-right: 4px; }
.key.design { border-top-style: dashed; }
figcaption { color: #495057; font-size: 13px; }
ul.sessions { list-style: none; padding: 0; margin: 0; }
ul.sessions li { display: flex; flex-wrap: wrap; gap: 4px 16px; padding: 6px 8px; border-bottom: 1px solid #dee2e6; }
ul.sessions .percent { font-weight: 600; min-width: 150px; }
ul.sessions .state { min-width: 48px; }
@page { size: A4; margin: 14mm; }
@media print {
  body { background: #fff; font-size: 10pt; }
  main { max-width: none; padding: 0; }
  h2 { break-after: avoid; }
  figure, tr, ul.sessions li { break-inside: avoid; }
  thead { display: table-header-group; }
}
)";

// "2025-05-01 12:00:00".
std::string time_text(LocalTime t) {
    std::string text = format_iso_seconds(t);
    // format_iso_seconds yields a date and time such as "2025-05-01T12:00:00". Index 10 is the "T"
    // that follows the ten-character date, so this swaps it for a space.
    text[10] = ' ';
    return text;
}

// Returns "-" for a missing value, otherwise the number, a space and the unit; for example, 50000
// with "mWh" gives "50000 mWh".
std::string or_dash(const std::optional<std::int64_t>& v, const char* unit) {
    return v ? fmt::format("{} {}", *v, unit) : "-";
}

// Prints one decimal place, so 87.46 shows as "87.5%".
std::string percent_or_dash(const std::optional<double>& v) {
    return v ? fmt::format("{:.1f}%", *v) : "-";
}

// Appends one row of the facts table. Both the name and the value are escaped here, so callers
// pass raw text.
void fact(std::string& out, const char* name, const std::string& value) {
    out += fmt::format("<tr><th>{}</th><td>{}</td></tr>\n", escape_html(name), escape_html(value));
}

void battery_section(std::string& out, const BatteryReport& r) {
    out += "<section id=\"battery\">\n<h2>电池信息</h2>\n<table class=\"facts\">\n";
    // Stands in for the live readings (name, charge and voltage) when no battery is detected. The
    // capacity rows are still filled, because they can come from the health log.
    const std::string live_missing = REPORT_NO_BATTERY;
    // If a battery is detected but has no name, the name row is left out entirely.
    if (!r.battery_detected)
        fact(out, "电池", live_missing);
    else if (r.battery_name)
        fact(out, "电池", *r.battery_name);
    // The power-source wording comes from power_plugged. An unknown plug state is shown the same
    // way as running on battery.
    if (r.battery_detected && r.percent)
        fact(out, "当前电量",
             fmt::format("{:.1f}%，{}", *r.percent,
                         r.power_plugged.value_or(false) ? "已接通电源" : "使用电池"));
    else
        fact(out, "当前电量", live_missing);
    // When the capacities came from the health log, the date of that log row is appended to both
    // capacity rows; otherwise nothing is appended.
    const std::string source =
        r.capacities_from_log ? fmt::format("（健康记录 {}）", format_date(*r.capacities_from_log))
                              : "";
    fact(out, "设计容量", or_dash(r.capacities.design_mwh, "mWh") + source);
    fact(out, "满电容量", or_dash(r.capacities.full_mwh, "mWh") + source);
    fact(out, "健康度", percent_or_dash(r.health_percent));
    fact(out, "循环次数", r.cycle_count ? std::to_string(*r.cycle_count) : "-");
    // Converts millivolts to volts with three decimals, so 12345 mV shows as "12.345 V"; a
    // detected battery with no voltage shows "-".
    fact(out, "电压",
         !r.battery_detected
             ? live_missing
             : (r.voltage_mv ? fmt::format("{:.3f} V", static_cast<double>(*r.voltage_mv) / 1000.0)
                             : "-"));
    fact(out, "报告时间", time_text(r.generated_at));
    fact(out, "程序版本", "Cellora " + r.program_version);
    out += "</table>\n</section>\n";
}

void capacity_section(std::string& out, const BatteryReport& r) {
    out += "<section id=\"capacity\">\n<h2>容量历史</h2>\n";
    // The monthly loss shows "-" whenever monthly_loss is empty. The note around it fills in the
    // window and the minimum-span constants.
    out += fmt::format(
        "<p>每月损耗: <strong>{}</strong> <span class=\"note\">（近 {} "
        "天健康度的线性趋势，折算为每 30 天；记录跨度不足 {} 天时为 -）</span></p>\n",
        escape_html(percent_or_dash(r.monthly_loss)), LOSS_WINDOW_DAYS, MIN_LOSS_SPAN_DAYS);
    // The chart is drawn from health_days, one point per day, while the table below lists
    // health_weeks. The caption swatches use the same two colours as the chart lines.
    out += "<figure>\n" + capacity_chart_svg(r.health_days) +
           "\n<figcaption><span class=\"key\" style=\"border-color:#0078d4\"></span>满电容量 "
           "<span class=\"key design\" style=\"border-color:#6c757d\"></span>设计容量 "
           "(mWh，每天一点)</figcaption>\n</figure>\n";
    out += "<table>\n<thead><tr><th>日期（每周第一条）</th><th class=\"num\">满电容量 (mWh)</th>"
           "<th class=\"num\">设计容量 (mWh)</th><th class=\"num\">健康度</th>"
           "<th class=\"num\">循环次数</th></tr></thead>\n<tbody>\n";
    for (const HealthRow& h : r.health_weeks) {
        auto num = [](const std::optional<std::int64_t>& v) {
            return v ? std::to_string(*v) : std::string("-");
        };
        // Health is computed for each row from that row's own two capacities, not taken from
        // r.health_percent.
        out += fmt::format("<tr><td>{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td>"
                           "<td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
                           escape_html(format_date(h.date)),
                           escape_html(num(h.full_charged_capacity_mwh)),
                           escape_html(num(h.designed_capacity_mwh)),
                           escape_html(percent_or_dash(health_percent(h.full_charged_capacity_mwh,
                                                                      h.designed_capacity_mwh))),
                           escape_html(num(h.cycle_count)));
    }
    // With no weekly rows, a single cell spanning all five columns keeps the header in place above
    // a message.
    if (r.health_weeks.empty()) out += "<tr><td colspan=\"5\">暂无健康记录</td></tr>\n";
    out += "</tbody>\n</table>\n</section>\n";
}

void usage_section(std::string& out, const BatteryReport& r) {
    // The day count is taken from r.days.size(), so the text always matches the number of rows
    // that follow.
    out += fmt::format("<section id=\"usage\">\n<h2>近期使用</h2>\n<p class=\"note\">近 {} "
                       "天每天使用电池时消耗的电量。</p>\n",
                       r.days.size());
    out += "<figure>\n" + daily_use_chart_svg(r.days) +
           "\n<figcaption>每天使用电池消耗的电量（百分点）</figcaption>\n</figure>\n";
    out += "<table>\n<thead><tr><th>日期</th><th class=\"num\">百分点</th>"
           "<th class=\"num\">电量 (mWh)</th></tr></thead>\n<tbody>\n";
    // Writes one row per day. Energy is rounded to whole mWh and shows "-" when energy_mwh is
    // empty.
    for (const DayUse& d : r.days)
        out += fmt::format(
            "<tr><td>{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
            escape_html(format_date(d.date)), escape_html(fmt::format("{:.1f}", d.percent_points)),
            escape_html(d.energy_mwh ? fmt::format("{:.0f}", *d.energy_mwh) : "-"));
    out += "</tbody>\n</table>\n<h3>已结束的记录</h3>\n";
    // The list opens only when there are sessions, and the check below closes it under the same
    // condition, so the ul tags always pair up.
    if (r.sessions.empty())
        out += "<p class=\"note\">这几天没有已结束的记录。</p>\n";
    else
        out += "<ul class=\"sessions\">\n";
    for (const ReportSession& s : r.sessions) {
        const SessionCardTexts& t = s.texts;
        // Argument {0} is used twice: the session colour tints both the percent text and the rate
        // text. The colour is escaped like the other texts before it goes into the style
        // attribute.
        out += fmt::format("<li><span class=\"percent\" style=\"color:{0}\">{1}</span>"
                           "<span class=\"state\">{2}</span><span>{3} <span style=\"color:{0}\">"
                           "{4}</span></span><span>{5}</span><span>{6}</span></li>\n",
                           escape_html(t.color), escape_html(t.percent_text),
                           escape_html(t.state_word), escape_html(t.rate_label),
                           escape_html(t.rate_text), escape_html(t.time_range),
                           escape_html(t.duration_text));
    }
    if (!r.sessions.empty()) out += "</ul>\n";
    out += "</section>\n";
}

void endurance_section(std::string& out, const BatteryReport& r) {
    out += "<section id=\"endurance\">\n<h2>续航估计</h2>\n";
    out += fmt::format("<p>满电续航（近 {} 天）: <strong>{}</strong></p>\n", ENDURANCE_WINDOW_DAYS,
                       escape_html(format_hours_minutes(r.full_charge_hours)));
    // The minimum session length is shown in minutes by dividing the seconds constant by 60.
    out += fmt::format("<p class=\"note\">每周使用电池且不短于 {} "
                       "分钟的记录的中位放电速度，满电可用的时间（100 ÷ 速度），"
                       "以及电池全新时可用的时间（× 设计容量 ÷ 满电容量）。</p>\n",
                       MIN_ENDURANCE_SESSION_SECONDS / 60);
    out +=
        "<table>\n<thead><tr><th>周（起）</th><th class=\"num\">记录数</th>"
        "<th class=\"num\">中位速度</th><th class=\"num\">中位功率</th>"
        "<th class=\"num\">满电续航</th><th class=\"num\">全新时续航</th></tr></thead>\n<tbody>\n";
    // Writes one row per week. w.sessions is an integer and is formatted directly without
    // escaping.
    for (const WeekEndurance& w : r.weeks)
        out += fmt::format(
            "<tr><td>{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td>"
            "<td class=\"num\">{}</td><td class=\"num\">{}</td><td class=\"num\">{}</td></tr>\n",
            escape_html(format_date(w.week_start)), w.sessions,
            escape_html(w.median_speed ? fmt::format("{:.1f}%/h", *w.median_speed) : "-"),
            escape_html(w.median_power_w ? fmt::format("{:.1f} W", *w.median_power_w) : "-"),
            escape_html(format_hours_minutes(w.full_charge_hours)),
            escape_html(format_hours_minutes(w.new_battery_hours)));
    out += "</tbody>\n</table>\n</section>\n";
}

} // namespace

std::string battery_report_html(const BatteryReport& r) {
    // The first ten characters of the ISO timestamp are the date, which is used in the page title.
    const std::string day = format_iso_seconds(r.generated_at).substr(0, 10);
    std::string out;
    // Reserves room up front so the section appends seldom reallocate. The size is only a hint and
    // the string grows past it if needed.
    out.reserve(64 * 1024);
    out += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += fmt::format(
        "<title>Cellora 电池报告 {}</title>\n<style>{}</style>\n</head>\n<body>\n<main>\n",
        escape_html(day), STYLE);
    out += fmt::format("<h1>电池报告</h1>\n<p class=\"meta\">{} · Cellora {}</p>\n",
                       escape_html(time_text(r.generated_at)), escape_html(r.program_version));
    // The sections are appended in page order, and each one closes its own section tag.
    battery_section(out, r);
    capacity_section(out, r);
    usage_section(out, r);
    endurance_section(out, r);
    out += "</main>\n</body>\n</html>\n";
    return out;
}

} // namespace cellora
