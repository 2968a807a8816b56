/*
 * Tests forecast_runtime, which turns a power reading, the current time, an optional instant rate
 * and the plotted history into a predicted end or full time, the rates used, a one-line text and a
 * 31-point prediction curve. Readings come from the fixtures' on_battery and on_mains, extended
 * here with capacity details or a seconds-left value. Histories are built point by point with
 * Plot. The worked examples trace each estimate from its inputs, and the table checks which source
 * wins in the rate chain and which text form results.
 */
#include "analysis/forecast.h"

#include <string>

#include <gtest/gtest.h>

#include "analysis_fixtures.h"

namespace cellora {
namespace {

using testing::at;
using testing::on_battery;
using testing::on_mains;
using testing::plus;

const LocalTime NOW = at(15, 0);

// Three parallel vectors that add keeps equal in length; add defaults to on battery and returns
// the plot for chaining.
struct Plot {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    std::vector<StateCode> states;
    Plot& add(LocalTime t, double p, StateCode s = STATE_ON_BATTERY) {
        times.push_back(t);
        percents.push_back(p);
        states.push_back(s);
        return *this;
    }
    PlotPoints points() const { return {times, percents, states}; }
};

// Replaces any detail with a fresh DetailedStatus, so every figure not passed stays empty; full
// and charge are given only for the charging cases.
PowerStatus with_detail(PowerStatus s, std::optional<std::int64_t> remaining,
                        std::optional<std::int64_t> discharge,
                        std::optional<std::int64_t> full = {},
                        std::optional<std::int64_t> charge = {}) {
    s.detail = DetailedStatus{};
    s.detail->remaining_capacity_mwh = remaining;
    s.detail->discharge_rate_mw = discharge;
    s.detail->full_charged_capacity_mwh = full;
    s.detail->charge_rate_mw = charge;
    return s;
}

PowerStatus with_secsleft(PowerStatus s, std::int64_t secsleft) {
    s.secsleft = secsleft;
    return s;
}

// Three discharge points half an hour apart whose fit is exact in binary.
Plot falling(LocalTime first, double start, double rate_per_hour) {
    Plot p;
    // Points at 0, 30 and 60 minutes hold start, start + rate / 2 and start + rate, so the fit's
    // slope is rate_per_hour and the last point falls one hour after first.
    p.add(first, start)
        .add(plus(first, 1800), start + rate_per_hour / 2)
        .add(plus(first, 3600), start + rate_per_hour);
    return p;
}

TEST(Forecast, WorkedExamples) {
    {
        SCOPED_TRACE("capacity and discharge power");
        // 30000 mWh at 10000 mW lasts 3 h, giving 18:00, and 60 % over 3 h is 20 % an hour.
        const Forecast f = forecast_runtime(with_detail(on_battery(60.0), 30000, 10000), NOW,
                                            std::nullopt, Plot{}.add(NOW, 60.0).points());
        EXPECT_EQ(f.predicted_end_time, at(18, 0));
        EXPECT_EQ(f.effective_rate, -20.0);
        EXPECT_EQ(f.line, "预计耗尽时间: 05-01 18:00 | 剩余: 3小时0分 | 平均耗电速度: 20.0%/小时");
        ASSERT_EQ(f.pred_times.size(), 31u);
        ASSERT_EQ(f.pred_percents.size(), 31u);
        // The curve has 31 points 360 s apart, 3 h over 30 steps, each 2 points lower, reaching
        // exactly 0 at the end.
        for (std::size_t i = 0; i < 31; ++i) {
            EXPECT_EQ(f.pred_times[i], plus(NOW, 360.0 * static_cast<double>(i)));
            EXPECT_NEAR(f.pred_percents[i], 60.0 - 2.0 * static_cast<double>(i), 1e-9);
        }
        EXPECT_EQ(f.pred_percents.back(), 0.0);
        EXPECT_FALSE(f.predicted_full_time);
    }
    {
        SCOPED_TRACE("regression of -7.5");
        // With seconds left at 0, the expected end comes from the fit: 60 % at 7.5 % an hour lasts
        // 8 h, so the end is 23:00.
        const Forecast f = forecast_runtime(with_secsleft(on_battery(60.0), 0), NOW, std::nullopt,
                                            falling(at(14, 0), 67.5, -7.5).points());
        EXPECT_EQ(f.regression_rate_per_hour, -7.5);
        EXPECT_EQ(f.predicted_end_time, at(23, 0));
        EXPECT_EQ(f.line, "预计耗尽时间: 05-01 23:00 | 剩余: 8小时0分 | 平均耗电速度: 7.5%/小时");
    }
    {
        SCOPED_TRACE("charging towards full");
        // (50000 − 30000) mWh at 20000 mW charges in 1 h, so full is at 16:00, and no depletion
        // curve is drawn.
        const Forecast f =
            forecast_runtime(with_detail(on_mains(80.0), 30000, 0, 50000, 20000), NOW, std::nullopt,
                             Plot{}.add(NOW, 80.0, STATE_CHARGING).points());
        EXPECT_EQ(f.line, "预计充满: 1小时0分");
        EXPECT_EQ(f.predicted_full_time, at(16, 0));
        EXPECT_FALSE(f.predicted_end_time);
        EXPECT_TRUE(f.pred_times.empty());
        EXPECT_TRUE(f.pred_percents.empty());
    }
    {
        SCOPED_TRACE("on mains with earlier discharging: the depletion form");
        // Falls from 92.5 at 13:00 to 80 at 14:00, then adds a charging point at NOW; 80 % at 12.5
        // % an hour lasts 6.4 h, which is 6 h 24 min, so the end is 21:24.
        Plot plot = falling(at(13, 0), 92.5, -12.5);
        plot.add(NOW, 80.0, STATE_CHARGING);
        const Forecast f = forecast_runtime(with_detail(on_mains(80.0), std::nullopt, 0), NOW,
                                            std::nullopt, plot.points());
        EXPECT_EQ(f.line, "预计耗尽时间: 05-01 21:24 | 剩余: 6小时24分 | 平均耗电速度: 12.5%/小时");
        EXPECT_FALSE(f.predicted_full_time);
        ASSERT_EQ(f.pred_percents.size(), 31u);
        EXPECT_EQ(f.pred_percents.front(), 80.0);
        EXPECT_EQ(f.pred_percents.back(), 0.0);
        EXPECT_EQ(f.pred_times.back(), at(21, 24));
    }
    {
        SCOPED_TRACE("on mains, end over 72 h: endurance");
        // A fall of 1 % an hour leaves 80 % lasting 80 h, beyond 72 h, so there is no end time; a
        // full charge would last 100 h.
        const Forecast f = forecast_runtime(on_mains(80.0), NOW, std::nullopt,
                                            falling(at(13, 0), 81.0, -1.0).points());
        EXPECT_FALSE(f.predicted_end_time);
        EXPECT_EQ(f.line, "正在充电 | 满电续航约: 100小时0分");
    }
}

TEST(Forecast, RateChainAndLineForms) {
    // 90 at 10:00, then 60 points a minute apart from 14:01 to 15:00 rising to 50: the fit rises,
    // but the average over five hours is (50 − 90) / 5 = −8 % an hour, and 50 / 8 = 6.25 h gives
    // 21:15.
    Plot rising_after_a_high_start; // positive regression, negative average
    rising_after_a_high_start.add(at(10, 0), 90.0);
    for (int i = 0; i < 60; ++i)
        rising_after_a_high_start.add(plus(at(14, 1), 60.0 * i), 40.0 + (i + 1) / 6.0);
    // A 10-point fall over one hour gives 6 h from 60 %; the positive rate_now of 5.0 in its case
    // is not the one used.
    Plot two_points = Plot{}.add(at(14, 0), 70.0).add(NOW, 60.0);
    // All three points share one time, so no rate can be taken from them.
    Plot one_instant = Plot{}.add(NOW, 60.0).add(NOW, 59.0).add(NOW, 58.0);

    struct Case {
        std::string name;
        PowerStatus reading;
        std::optional<double> rate_now;
        Plot plot;
        std::string line;
    };
    // In the first case 80000 mWh at 1000 mW is 80 h, over 72, so the 7200 s left gives 17:00 and
    // 25 % an hour; in the second, seconds left is also over 72 h, so rate_now's −10 % an hour
    // gives 5 h.
    const Case cases[] = {
        {"capacity estimate over 72 h: seconds left next",
         with_secsleft(with_detail(on_battery(50.0), 80000, 1000), 7200),
         std::nullopt,
         {},
         "预计耗尽时间: 05-01 17:00 | 剩余: 2小时0分 | 平均耗电速度: 25.0%/小时"},
        {"both hardware estimates over 72 h: the instantaneous rate",
         with_secsleft(with_detail(on_battery(50.0), 80000, 1000), 300000),
         -10.0,
         {},
         "预计耗尽时间: 05-01 20:00 | 剩余: 5小时0分 | 平均耗电速度: 10.0%/小时"},
        {"remaining capacity 0 gives no estimate",
         with_detail(on_battery(50.0), 0, 10000),
         std::nullopt,
         {},
         "数据不足，暂时无法可靠预估耗尽时间"},
        {"positive regression, negative average", on_battery(50.0), std::nullopt,
         rising_after_a_high_start,
         "预计耗尽时间: 05-01 21:15 | 剩余: 6小时15分 | 平均耗电速度: 8.0%/小时"},
        {"two discharge points: average only", on_battery(60.0), 5.0, two_points,
         "预计耗尽时间: 05-01 21:00 | 剩余: 6小时0分 | 平均耗电速度: 10.0%/小时"},
        {"discharge points at one instant: neither", on_battery(60.0), std::nullopt, one_instant,
         "数据不足，暂时无法可靠预估耗尽时间"},
        {"rates of exactly 0 are passed over", on_battery(60.0), -10.0,
         Plot{}.add(at(14, 0), 60.0).add(at(14, 30), 60.0).add(NOW, 60.0),
         "预计耗尽时间: 05-01 21:00 | 剩余: 6小时0分 | 平均耗电速度: 10.0%/小时"},
        {"0 % with a hardware estimate",
         with_secsleft(on_battery(0.0), 3600),
         std::nullopt,
         {},
         "预计耗尽时间: 05-01 16:00 | 剩余: 1小时0分 | 平均耗电速度: 0.0%/小时"},
        {"0 % with a rate", on_battery(0.0), -10.0, falling(at(14, 0), 10.0, -10.0),
         "数据不足，暂时无法可靠预估耗尽时间"},
        {"on mains at 100 % without charge figures",
         on_mains(100.0),
         std::nullopt,
         {},
         "电池已充满"},
        {"on mains, charge rate 0, below 100 %",
         with_detail(on_mains(99.5), 49000, 0, 50000, 0),
         std::nullopt,
         {},
         "正在充电"},
        {"on mains, already at full capacity, no reference rate",
         with_detail(on_mains(100.0), 50000, 0, 50000, 8000),
         3.0,
         {},
         "数据不足，移除电源后将自动计算"},
        {"charging with a reference rate: two parts",
         with_detail(on_mains(80.0), 30000, 0, 50000, 20000), std::nullopt,
         falling(at(13, 0), 81.0, -1.0), "预计充满: 1小时0分 | 满电续航约: 100小时0分"},
    };
    for (const Case& c : cases) {
        const Forecast f = forecast_runtime(c.reading, NOW, c.rate_now, c.plot.points());
        EXPECT_EQ(f.line, c.line) << c.name;
        // A curve of 31 points exists exactly when an end time is predicted.
        EXPECT_EQ(f.pred_times.size(), f.predicted_end_time ? 31u : 0u) << c.name;
    }
}

TEST(Forecast, RegressionTakesTheNewest60DischargePoints) {
    Plot plot;
    // An old steep fall, then 60 points falling 6 %/h: only the latter count.
    for (int i = 0; i < 10; ++i) plot.add(plus(at(10, 0), 60.0 * i), 100.0 - 5.0 * i);
    // This charging point separates the old steep fall from the newer discharge points.
    plot.add(at(11, 0), 55.0, STATE_CHARGING);
    for (int i = 0; i < 60; ++i) plot.add(plus(at(14, 0), 60.0 * i), 66.0 - 0.1 * i);
    const Forecast f = forecast_runtime(on_battery(60.0), NOW, std::nullopt, plot.points());
    ASSERT_TRUE(f.regression_rate_per_hour);
    EXPECT_NEAR(*f.regression_rate_per_hour, -6.0, 1e-9);
    ASSERT_TRUE(f.avg_total_rate_per_hour);
    // The average still spans from the first discharge point, 100 at 10:00, to the last, 60.1 at
    // 14:59, a period of 4 h 59 min.
    EXPECT_NEAR(*f.avg_total_rate_per_hour, (66.0 - 5.9 - 100.0) / (4.0 + 59.0 / 60.0), 1e-9);
}

} // namespace
} // namespace cellora
