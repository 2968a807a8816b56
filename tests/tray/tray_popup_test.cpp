#include "tray/tray_popup.h"

#include "analysis/live_status.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cellora {
namespace {

constexpr CalendarDate TODAY{2025, 5, 1};

LocalTime at(int day, int hour, int minute) {
    return from_civil({2025, 5, day, hour, minute, 0, 0});
}

PowerStatus reading(double percent, bool plugged, std::optional<std::int64_t> charge_mw) {
    PowerStatus status;
    status.percent = percent;
    status.power_plugged = plugged;
    DetailedStatus detail;
    detail.charging = plugged && charge_mw.value_or(0) > 0;
    detail.charge_rate_mw = charge_mw;
    detail.discharge_rate_mw = plugged ? 0 : 9000;
    status.detail = detail;
    return status;
}

std::string status_line_of(const PowerStatus& status) {
    return status_line(status, 0.0, charge_power(status));
}

QString label_text(const QWidget* popup, const char* name) {
    const auto* label = popup->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<absent>");
}

int open_popups() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CustomTrayPopup*>(widget) && widget->isVisible()) ++count;
    return count;
}

// The window as it paints itself over nothing: a translucent window's grab()
// leaves what it does not paint undefined on the offscreen platform.
QImage painted(QWidget* window) {
    QImage image(window->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    window->render(&image);
    return image;
}

void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(TrayPopupWindow, ShowsTheTextsOfTheMomentOfTheClick) {
    struct Case {
        const char* name;
        LatestStatus latest;
        std::string forecast_line;
        const char* percent;
        const char* state;
        const char* power; // "<absent>": no power line
        const char* forecast;
    };
    const PowerStatus charging = reading(57.8, true, 15320);
    const PowerStatus on_battery = reading(99.7, false, std::nullopt);
    const Case cases[] = {
        {"charging, full time today",
         {charging, at(1, 18, 30), at(1, 16, 5)},
         "预计充满: 1小时0分钟 | x",
         "57%",
         "充电中",
         "充电 15.3 W",
         "预计 16:05 充满"},
        {"on battery, empty time another day",
         {on_battery, at(5, 2, 7), at(1, 16, 5)},
         "预计剩余: 0小时40分钟",
         "99%",
         "使用电池",
         "<absent>",
         "预计 05日 02:07 耗尽"},
        {"on battery, no target",
         {on_battery, std::nullopt, std::nullopt},
         "预计剩余: 0小时40分钟 | 速率",
         "99%",
         "使用电池",
         "<absent>",
         "预计剩: 40分"},
        {"before any reading", {}, "", "0%", "使用电池", "<absent>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrayPopupHost host(nullptr, nullptr);
        const std::string status =
            c.latest.status ? status_line_of(*c.latest.status) : std::string();
        CustomTrayPopup* popup = host.on_tray_right_click(c.latest, c.forecast_line, status, TODAY);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(label_text(popup, "title"), QStringLiteral("Cellora"));
        EXPECT_EQ(label_text(popup, "percent"), QString::fromUtf8(c.percent));
        EXPECT_EQ(label_text(popup, "state"), QString::fromUtf8(c.state));
        EXPECT_EQ(label_text(popup, "power"), QString::fromUtf8(c.power));
        EXPECT_EQ(label_text(popup, "forecast"), QString::fromUtf8(c.forecast));
        EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    flush_deletes();
}

TEST(TrayPopupWindow, StandsAboveThePointerInsideTheScreen) {
    struct Case {
        ScreenPoint pointer;
        ScreenRect screen;
        QPoint corner;
    };
    const ScreenRect hd{0, 0, 1920, 1080};
    const ScreenRect right_monitor{1920, 0, 1280, 1024};
    const Case cases[] = {
        {{960, 1060}, hd, {890, 840}},              // bottom: centred above the pointer
        {{5, 900}, hd, {0, 680}},                   // left edge
        {{1915, 1075}, hd, {1780, 855}},            // right edge, bottom corner
        {{800, 100}, hd, {730, 110}},               // top: below the pointer instead
        {{3, 3}, hd, {0, 13}},                      // top-left corner
        {{1919, 0}, hd, {1780, 10}},                // top-right corner
        {{1925, 1000}, right_monitor, {1920, 780}}, // second monitor's left edge
        {{3195, 20}, right_monitor, {3060, 30}},    // second monitor's top-right corner
    };
    TrayPopupHost host(nullptr, nullptr);
    for (const PopupBackdrop backdrop : {PopupBackdrop::Glass, PopupBackdrop::Shadowed}) {
        // The shadow lies around the panel, which keeps its size and place.
        const int margin = backdrop == PopupBackdrop::Glass ? 0 : 12;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.pointer.x << "," << c.pointer.y << " margin " << margin);
            CustomTrayPopup* popup =
                host.open({"50%", "使用电池", "", ""}, {c.pointer, c.screen}, backdrop);
            EXPECT_EQ(popup->panel_geometry(), QRect(c.corner, QSize(140, 210)));
            EXPECT_EQ(popup->geometry(),
                      popup->panel_geometry().adjusted(-margin, -margin, margin, margin));
        }
    }
    flush_deletes();
}

TEST(TrayPopupWindow, PlacementAtThePointerUsesTheScreenUnderIt) {
    const PopupPlacement placement = placement_at_pointer();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(placement.screen.width, primary.width());
    EXPECT_EQ(placement.screen.height, primary.height());
}

TEST(TrayPopupWindow, NeverMoreThanOneIsOpen) {
    TrayPopupHost host(nullptr, nullptr);
    QPointer<CustomTrayPopup> first =
        host.open({"1%", "使用电池", "", ""}, {{400, 400}, {0, 0, 800, 600}});
    QPointer<CustomTrayPopup> second =
        host.open({"2%", "使用电池", "", ""}, {{400, 400}, {0, 0, 800, 600}});
    QPointer<CustomTrayPopup> third = host.on_tray_right_click({}, "", "", TODAY);
    EXPECT_EQ(open_popups(), 1);
    EXPECT_EQ(host.current_popup(), third.data());
    flush_deletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(third.isNull());

    // A panel that closed itself leaves the host empty; the next click opens one.
    third->close();
    flush_deletes();
    EXPECT_EQ(host.current_popup(), nullptr);
    host.on_tray_right_click({}, "", "", TODAY);
    EXPECT_EQ(open_popups(), 1);
    flush_deletes();
}

TEST(TrayPopupWindow, LosingTheFocusClosesIt) {
    TrayPopupHost host(nullptr, nullptr);
    QPointer<CustomTrayPopup> popup =
        host.open({"57%", "充电中", "", ""}, {{400, 400}, {0, 0, 800, 600}});
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup));
    EXPECT_TRUE(popup->isActiveWindow()); // it takes the focus when it opens

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    flush_deletes();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(host.current_popup(), nullptr);
}

TEST(TrayPopupWindow, ExitStripRunsTheExitOnceAndHighlightsOnHover) {
    struct Case {
        PopupBackdrop backdrop;
        QRect strip;         // in the panel
        QColor face;         // at a point of the strip, not hovered
        QPoint outer_corner; // in the strip: its outermost lower corner
        bool corner_lit;     // whether the highlight reaches that corner
    };
    // With the glass the strip spans the whole panel and the system rounds
    // the window; the shadowed panel keeps its border and round corners
    // around the highlight.
    const Case cases[] = {
        {PopupBackdrop::Glass, {0, 210 - 32, 140, 32}, {0xff, 0xff, 0xfe}, {0, 31}, true},
        {PopupBackdrop::Shadowed, {1, 210 - 1 - 32, 138, 32}, {0xff, 0xff, 0xff}, {0, 31}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.backdrop));
        int exits = 0;
        TrayPopupHost host(nullptr, [&] { ++exits; });
        QPointer<CustomTrayPopup> popup =
            host.open({"57%", "充电中", "", ""}, {{400, 400}, {0, 0, 800, 600}}, c.backdrop);
        auto* strip = popup->findChild<QWidget*>(QStringLiteral("exit"));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->geometry(), c.strip);
        EXPECT_EQ(strip->cursor().shape(), Qt::PointingHandCursor);

        // As the window shows it: the strip over the panel's face.
        const auto seen = [&](QPoint in_strip) {
            const QColor c = painted(popup).pixelColor(strip->mapTo(popup, in_strip));
            return QColor(c.rgb()); // its colour, whatever shows through
        };
        const QPoint inside(10, 2);
        EXPECT_EQ(seen(inside), c.face);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(strip, &enter);
        EXPECT_EQ(seen(inside), QColor(0xff, 0xf1, 0xf0));
        EXPECT_EQ(seen(c.outer_corner) == QColor(0xff, 0xf1, 0xf0), c.corner_lit);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(strip, &leave);
        EXPECT_EQ(seen(inside), c.face);

        QTest::mouseClick(strip, Qt::RightButton);
        EXPECT_EQ(exits, 0);
        QTest::mouseDClick(strip, Qt::LeftButton); // press, release, then a second press
        EXPECT_EQ(exits, 1);
        flush_deletes();
        EXPECT_TRUE(popup.isNull());
    }
}

// Where nothing blurs what lies behind, the panel is an opaque white card
// with a grey 1-pixel border and a shadow that fades outward and falls a
// little lower than it rises; over a copy of the screen where the desktop
// mixes no alpha.
TEST(TrayPopupWindow, TheShadowedPanelIsOpaqueWithABorderAndASoftShadow) {
    // A desktop of one colour under the panel.
    const QColor desk(0x3a, 0x6e, 0xa5);
    QWidget desktop;
    QPalette palette = desktop.palette();
    palette.setColor(QPalette::Window, desk);
    desktop.setPalette(palette);
    desktop.setAutoFillBackground(true);
    desktop.setGeometry(0, 0, 800, 600);
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    for (const PopupBackdrop backdrop :
         {PopupBackdrop::Shadowed, PopupBackdrop::ShadowedOnScreenCopy}) {
        SCOPED_TRACE(static_cast<int>(backdrop));
        TrayPopupHost host(nullptr, nullptr);
        CustomTrayPopup* popup =
            host.open({"57%", "充电中", "", ""}, {{400, 400}, {0, 0, 800, 600}}, backdrop);
        const QImage image = painted(popup);
        const QRect panel(popup->panel()->pos(), popup->panel()->size());
        const int mid_y = panel.center().y();
        const int mid_x = panel.center().x();
        EXPECT_EQ(image.pixelColor(panel.left() + 5, mid_y), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(panel.left(), mid_y), QColor(0xd9, 0xd9, 0xd9));
        EXPECT_EQ(image.pixelColor(panel.right(), mid_y), QColor(0xd9, 0xd9, 0xd9));
        EXPECT_EQ(image.pixelColor(mid_x, panel.top()), QColor(0xd9, 0xd9, 0xd9));

        // How much the shadow darkens or covers a pixel of the margin.
        const auto shade = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            if (backdrop == PopupBackdrop::Shadowed) return c.alpha();
            EXPECT_EQ(c.alpha(), 255);
            return qGray(desk.rgb()) - qGray(c.rgb());
        };
        const int near_below = shade(mid_x, panel.bottom() + 3);
        const int far_below = shade(mid_x, panel.bottom() + 10);
        const int near_above = shade(mid_x, panel.top() - 3);
        EXPECT_GT(near_below, 0);
        EXPECT_GT(near_below, far_below);
        EXPECT_GT(near_below, near_above);
        EXPECT_GT(shade(panel.left() - 2, mid_y), 0);
        flush_deletes();
    }
}

TEST(TrayPopupWindow, LinesStackTopDownWithTheStripAtTheBottom) {
    TrayPopupHost host(nullptr, nullptr);
    CustomTrayPopup* popup =
        host.open({"100%", "充电中", "充电 15.3 W", "预计剩: 2时5分 一行放不下的长预测文字"},
                  {{400, 400}, {0, 0, 800, 600}});
    int bottom = 0;
    for (const char* name : {"title", "percent", "state", "power", "forecast"}) {
        SCOPED_TRACE(name);
        const auto* label = popup->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        const QRect box = label->geometry();
        EXPECT_GE(box.top(), bottom);
        EXPECT_TRUE(popup->panel()->rect().contains(box));
        // The whole text fits: nothing is cut at the label's edges.
        if (label->wordWrap())
            EXPECT_GE(box.height(), label->heightForWidth(box.width()));
        else
            EXPECT_GE(box.width(), label->sizeHint().width());
        bottom = box.bottom();
    }
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("title"))->geometry().top(), 10);
    // Wrapped, not cut: two lines, no wider than the wrap width.
    const auto* forecast = popup->findChild<QLabel*>(QStringLiteral("forecast"));
    EXPECT_LE(forecast->width(), 130);
    EXPECT_GE(forecast->height(), 2 * forecast->fontMetrics().height());
    EXPECT_LE(bottom, 210 - 32);
    flush_deletes();
}

} // namespace
} // namespace cellora
