// The tray icon file on a machine shared with other users: it lives in the
// user's own folder, so a file of another user at the old shared name in
// /tmp neither blocks our icon nor gets touched.
#include "tray/tray_icon.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "tray/ico_file.h"
#include "tray/tray_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cellora {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

fs::path path_of(const QString& path) {
    return fs::path(path.toStdString());
}

TEST(TrayIconFile, LivesInTheUsersOwnFolderBesideNoOneElses) {
    const testing::TempDir dir;
    const fs::path runtime = dir / "run";
    fs::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    const fs::path shared = dir / "tmp";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    // Another user's file at the name a shared folder would give us.
    testing::write_bytes(shared / TRAY_ICON_FILE_NAME, "theirs");
    ASSERT_EQ(::chown((shared / TRAY_ICON_FILE_NAME).c_str(), 65534, 65534), 0);
    const ScopedEnv tmpdir("TMPDIR", shared.c_str());

    const struct {
        const char* runtime_dir;
        fs::path expected;
    } cases[] = {
        {runtime.c_str(), runtime / "cellora" / TRAY_ICON_FILE_NAME},
        {nullptr, shared / ("cellora-" + std::to_string(::geteuid())) / TRAY_ICON_FILE_NAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime_dir ? "XDG_RUNTIME_DIR" : "no XDG_RUNTIME_DIR");
        const ScopedEnv env("XDG_RUNTIME_DIR", c.runtime_dir);
        TrayIcon icon(QStringLiteral("电池监控"), nullptr, nullptr,
                      TrayIconOptions{{}, [] { return false; }, 0, 0});
        EXPECT_EQ(path_of(icon.icon_path()), c.expected);
        icon.set_icon(create_tray_image(57.0, false));
        EXPECT_FALSE(icon.icon().isNull());
        EXPECT_EQ(fs::file_size(c.expected), static_cast<std::uintmax_t>(ICO_FILE_BYTES));
    }
    EXPECT_EQ(testing::read_bytes(shared / TRAY_ICON_FILE_NAME), "theirs");
}

} // namespace
} // namespace cellora
