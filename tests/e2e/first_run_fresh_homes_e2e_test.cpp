// Fifty first starts of the real program, each in a fresh home with a copy of
// the program whose config.json, written before the start, says
// "first_run": false: not one of them may greet.
//
// Whether a start greets is decided before its main window is mapped, and a
// start that greets saves config.json at once (first_run false, a new file
// renamed over the old one). So a config.json that is still the same file
// with the same bytes once the window shows is proof that the start did not
// greet, with no waiting for a slide that might come; a sheet window beside
// the main window is looked for as well.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/settings.h"
#include "e2e/child_process.h"
#include "e2e/e2e_support.h"
#include "e2e/x11_close.h"
#include "e2e/x11_probe.h"
#include "support/fake_power_supply.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

using testing::Child;
using testing::place_program;
using testing::poll_until;
using testing::ProcessWindow;
using testing::REACT;
using testing::read_bytes;
using testing::TempDir;
using testing::Xvfb;

constexpr int STARTS = 50;
constexpr int MAIN_WINDOW_MIN_WIDTH = 400;
// A config.json as a person or a script writes it: other keys around the
// one that matters, no trailing line end.
constexpr const char* CONFIG = "{\n    \"close_to_tray\": false,\n    \"first_run\": false\n}";

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

FileId file_id(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

TEST(FirstRunFreshHomes, FiftyStartsWhoseConfigSaysNotFirstRunNeverGreet) {
    TempDir tmp;
    const Xvfb xvfb(tmp.path());
    ASSERT_TRUE(xvfb.running());
    const std::string& display = xvfb.display();
    testing::write_discharging_laptop(tmp / "ps");

    int greeted = 0;
    for (int start = 0; start < STARTS; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const auto home = tmp / ("home" + std::to_string(start));
        const auto app_dir = home / "app";
        std::filesystem::create_directories(app_dir);
        const auto exe = app_dir / "cellora";
        place_program(exe);
        const auto config = app_dir / CONFIG_FILE;
        testing::write_bytes(config, CONFIG);
        const FileId written = file_id(config);

        const std::vector<std::string> env{"DISPLAY=" + display,
                                           "QT_QPA_PLATFORM=xcb",
                                           "CELLORA_POWER_SUPPLY=" + (tmp / "ps").string(),
                                           "HOME=" + home.string(),
                                           "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                           "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                           "XDG_CACHE_HOME=" + (home / ".cache").string()};
        Child app({exe.string()}, home, env);
        ASSERT_TRUE(app.started());

        std::optional<ProcessWindow> main;
        int viewable = 0;
        ASSERT_TRUE(poll_until([&] {
            main.reset();
            viewable = 0;
            for (const ProcessWindow& w : testing::top_level_windows(display, app.pid())) {
                if (!w.viewable) continue;
                ++viewable;
                if (w.at.width >= MAIN_WINDOW_MIN_WIDTH && !main) main = w;
            }
            return main.has_value();
        })) << "no main window";

        const bool kept = file_id(config) == written && read_bytes(config) == CONFIG;
        EXPECT_TRUE(kept) << "config.json was saved anew: the start greeted";
        EXPECT_EQ(viewable, 1) << "a window beside the main window";
        if (!kept || viewable != 1) ++greeted;

        ASSERT_TRUE(testing::request_window_close(display, main->id));
        const auto status = app.wait_exit(REACT);
        ASSERT_TRUE(status.has_value()) << "the program did not end on close";
        EXPECT_EQ(*status, 0);
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    EXPECT_EQ(greeted, 0);
}

} // namespace
} // namespace cellora
