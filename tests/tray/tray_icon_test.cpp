/*
 * Tests for TrayIcon, each built from a Fixture that puts the icon file in a temporary folder,
 * scripts the tray-availability answers and sets zero-delay retries. Clicks are mapped to the left
 * or right callback and run only once the event loop turns. The icon shows only after a real
 * picture has been written to its file. stop or the application's aboutToQuit takes it down. A
 * failed file write leaves the shown icon as it was, and start keeps asking for a tray up to
 * retry_count more times.
 */
#include "tray/tray_icon.h"

#include "support/temp_dir.h"
#include "tray/ico_file.h"
#include "tray/tray_image.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace cellora {
namespace {

namespace fs = std::filesystem;

// The offscreen platform has no tray; these tests say whether one answers.
struct Fixture {
    testing::TempDir dir;
    int left = 0;
    int right = 0;
    int asked = 0;
    // Indexed by the running count in asked; once the list runs out every question gets true, so
    // answers {false, false} make the third question succeed.
    std::vector<bool> answers; // one per question; true after the last one

    TrayIconOptions options(int retry_count = 0) {
        TrayIconOptions o;
        o.icon_path = QString::fromStdString((dir / TRAY_ICON_FILE_NAME).string());
        o.tray_available = [this] {
            const auto at = static_cast<std::size_t>(asked++);
            return at < answers.size() ? static_cast<bool>(answers[at]) : true;
        };
        o.retry_count = retry_count;
        // A zero delay lets retries run within a short qWaitFor instead of waiting on real timers.
        o.retry_ms = 0;
        return o;
    }
};

TEST(TrayIcon, ClicksRunTheirCallbacksLaterOnTheUiThread) {
    using R = QSystemTrayIcon::ActivationReason;
    struct Case {
        const char* name;
        std::vector<R> reasons;
        int left;
        int right;
    };
    // The double click case shows that DoubleClick also counts as a left click, so Trigger plus
    // DoubleClick gives 2. Middle and Unknown run no callback at all.
    const Case cases[] = {
        {"left click", {R::Trigger}, 1, 0},
        {"double click: a click, then the double click", {R::Trigger, R::DoubleClick}, 2, 0},
        {"right click", {R::Context}, 0, 1},
        {"middle click and unknown", {R::MiddleClick, R::Unknown}, 0, 0},
        {"mixed", {R::Context, R::Trigger, R::Context}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        TrayIcon icon(
            QStringLiteral("电池监控"), [&] { ++f.left; }, [&] { ++f.right; }, f.options());
        for (const R reason : c.reasons) icon.on_activated(reason);
        // Nothing runs inside the platform's activation handler.
        EXPECT_EQ(f.left + f.right, 0);
        // The callbacks were posted as events, so they run only here; the zero check above would
        // fail if they ran inside on_activated.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.left, c.left);
        EXPECT_EQ(f.right, c.right);
    }
    // Missing callbacks are allowed.
    Fixture f;
    // Null callbacks: the posted events must run without calling anything.
    TrayIcon bare(QStringLiteral("x"), nullptr, nullptr, f.options());
    bare.on_activated(QSystemTrayIcon::Trigger);
    bare.on_activated(QSystemTrayIcon::Context);
    QCoreApplication::processEvents();
}

TEST(TrayIcon, IconGoesUpOnlyOnceThereIsAPicture) {
    Fixture f;
    TrayIcon icon(QStringLiteral("电池监控"), nullptr, nullptr, f.options());
    icon.start();
    ASSERT_TRUE(icon.has_tray());
    EXPECT_FALSE(icon.is_visible());
    icon.set_tooltip(QStringLiteral("电量: 57%"));
    // A null image neither shows the icon nor writes the file, but the tooltip set before it is
    // kept for the later picture.
    icon.set_icon(QImage());
    EXPECT_FALSE(icon.is_visible());
    EXPECT_FALSE(fs::exists(f.dir / TRAY_ICON_FILE_NAME));

    icon.set_icon(create_tray_image(57.0, false));
    EXPECT_TRUE(icon.is_visible());
    EXPECT_TRUE(fs::exists(f.dir / TRAY_ICON_FILE_NAME));
    EXPECT_EQ(icon.hover_text(), QStringLiteral("电量: 57%"));

    icon.stop();
    EXPECT_FALSE(icon.has_tray());
    EXPECT_FALSE(icon.is_visible());
}

TEST(TrayIcon, QuittingTheApplicationTakesTheIconDown) {
    Fixture f;
    TrayIcon icon(QStringLiteral("x"), nullptr, nullptr, f.options());
    icon.start();
    icon.set_icon(create_tray_image(30.0, false));
    ASSERT_TRUE(icon.is_visible());
    // What QCoreApplication::exec sends on its way out.
    ASSERT_TRUE(QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit)
                    .invoke(QCoreApplication::instance(), Qt::DirectConnection));
    EXPECT_FALSE(icon.is_visible());
    EXPECT_FALSE(icon.has_tray());
}

TEST(TrayIcon, PictureSetBeforeStartShowsAtStart) {
    Fixture f;
    TrayIcon icon(QStringLiteral("电池监控"), nullptr, nullptr, f.options());
    icon.set_icon(create_tray_image(80.0, true));
    EXPECT_FALSE(icon.has_tray());
    // Before start there is no tray, so the notification and stop are expected to return without
    // effect.
    icon.show_notification(QStringLiteral("电源状态变化"), QStringLiteral("no tray yet"));
    icon.stop(); // before start: nothing to do
    icon.start();
    EXPECT_TRUE(icon.is_visible());
}

TEST(TrayIcon, ShownIconIsWhatTheFileHolds) {
    Fixture f;
    TrayIcon icon(QStringLiteral("x"), nullptr, nullptr, f.options());
    const QImage picture = create_tray_image(9.0, false, "white");
    icon.set_icon(picture);
    ASSERT_FALSE(icon.icon().isNull());
    const QImage shown =
        icon.icon().pixmap(ICO_SIZE, ICO_SIZE).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = ico_source_image(picture);
    ASSERT_EQ(shown.size(), expected.size());
    for (int y = 0; y < ICO_SIZE; ++y)
        for (int x = 0; x < ICO_SIZE; ++x) {
            EXPECT_EQ(qAlpha(shown.pixel(x, y)), qAlpha(expected.pixel(x, y))) << x << "," << y;
            // Colour is compared only where the pixel is fully opaque; elsewhere only the alpha
            // has to match.
            if (qAlpha(expected.pixel(x, y)) == 255) {
                EXPECT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            }
        }
}

TEST(TrayIcon, FailedIconWriteKeepsThePreviousIcon) {
    Fixture f;
    TrayIconOptions options = f.options();
    TrayIcon icon(QStringLiteral("x"), nullptr, nullptr, options);
    icon.start();
    icon.set_icon(create_tray_image(50.0, false));
    // cacheKey identifies the QIcon, so an unchanged key means the icon was not replaced.
    const qint64 before = icon.icon().cacheKey();
    // The folder disappears under the icon (a temp cleaner, say).
    fs::remove_all(f.dir.path());
    // The write fails because the folder is gone; the icon must keep the picture of 50 and stay
    // visible.
    icon.set_icon(create_tray_image(51.0, false));
    EXPECT_EQ(icon.icon().cacheKey(), before);
    EXPECT_TRUE(icon.is_visible());
}

TEST(TrayIcon, WaitsForALateTrayAndGivesUpAfterTheRetries) {
    {
        Fixture f;
        f.answers = {false, false};
        // The first ask in start and two failed retries, then true on the third question: asked
        // ends at 3.
        TrayIcon icon(QStringLiteral("x"), nullptr, nullptr, f.options(3));
        icon.set_icon(create_tray_image(70.0, false));
        icon.start();
        EXPECT_FALSE(icon.has_tray());
        icon.show_notification(QStringLiteral("t"), QStringLiteral("m")); // returns at once
        EXPECT_TRUE(QTest::qWaitFor([&] { return icon.is_visible(); }));
        EXPECT_EQ(f.asked, 3);
    }
    {
        Fixture f;
        f.answers = std::vector<bool>(100, false);
        TrayIcon icon(QStringLiteral("x"), nullptr, nullptr, f.options(3));
        icon.start();
        // Always false: one ask at start plus three retries makes 4, and no fifth may follow.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.asked == 4; }));
        QTest::qWait(20); // room for a fifth question, which must not come
        EXPECT_EQ(f.asked, 4);
        EXPECT_FALSE(icon.has_tray());
    }
    {
        // Stopped while waiting: no more questions.
        Fixture f;
        f.answers = std::vector<bool>(100, false);
        TrayIcon icon(QStringLiteral("x"), nullptr, nullptr, f.options(3));
        icon.start();
        // Stopping right after the first failed question cancels the pending retries, so asked
        // stays at 1.
        icon.stop();
        QTest::qWait(20);
        EXPECT_EQ(f.asked, 1);
    }
}

} // namespace
} // namespace cellora
