#include "widgets/screen_fit.h"

#include <gtest/gtest.h>

namespace cellora {
namespace {

TEST(ScreenFit, TheDesignedSizeWhereItFitsElseTheRoomLeftByPanelsAndFrame) {
    struct Case {
        const char* name;
        QSize wanted;
        QRect available;
        QMargins frame;
        QSize fitted;
    };
    const QMargins title_bar(1, 29, 1, 1);
    const Case cases[] = {
        {"fits at 96 dpi", {620, 600}, {0, 0, 1280, 776}, title_bar, {620, 600}},
        {"exactly fits", {620, 600}, {0, 0, 622, 630}, title_bar, {620, 600}},
        // 144 dpi on a 900-pixel screen with a 24-pixel panel: 900 high
        // designed, 876 free, less the title bar and the lower border.
        {"too tall", {930, 900}, {0, 24, 1440, 876}, title_bar, {930, 846}},
        {"too tall before the first map", {930, 900}, {0, 0, 1440, 876}, {}, {930, 876}},
        {"too wide and tall", {1550, 1500}, {100, 0, 1280, 1024}, title_bar, {1278, 994}},
        {"no room at all", {620, 600}, {0, 0, 0, 0}, title_bar, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_within(c.wanted, c.available, c.frame), c.fitted);
    }
}

} // namespace
} // namespace cellora
