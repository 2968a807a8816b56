#pragma once
// The capacity chart of the health tab: the full-charge capacity of every
// logged day as a line with a light area under it, the design capacity as a
// dashed line, in the frame, grid and dated time ticks of the other charts.
// With fewer than two days it says so instead.
#include <QWidget>

#include <optional>

#include "analysis/health_chart.h"

namespace cellora {

inline constexpr const char* HEALTH_CHART_EMPTY_TEXT = "健康记录不足两天";
// The muted text of an empty view, as the empty session list writes it.
inline constexpr const char* HEALTH_CHART_EMPTY_COLOR = "#999999";
inline constexpr const char* CAPACITY_AXIS_LABEL = "容量 (mWh)";
inline constexpr const char* FULL_CAPACITY_KEY = "满电容量";
inline constexpr const char* DESIGN_CAPACITY_KEY = "设计容量";

class HealthChartView : public QWidget {
public:
    explicit HealthChartView(QWidget* parent = nullptr);

    // What to draw from now on; none shows the empty text.
    void set_chart(std::optional<HealthChart> chart);
    const std::optional<HealthChart>& chart() const { return chart_; }

    // The capacity axis of the last paint (none before one, or while empty).
    const std::optional<CapacityAxis>& last_axis() const { return axis_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<HealthChart> chart_;
    std::optional<CapacityAxis> axis_;
};

} // namespace cellora
