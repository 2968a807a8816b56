// What replace_file keeps on Linux: the permission bits of the file, the
// user's own links with the files they lead to, and the files that another
// user's planted link points at.
#include "platform/replace_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/temp_dir.h"

namespace cellora {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr uid_t OTHER_USER = 65534; // nobody; tests run as root, who may hand links over

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFileLinux, TheFilesModeCarriesOverAndANewFileGetsTheUmasks) {
    const TempDir dir;
    const fs::path path = dir / "config.json";
    const mode_t old_mask = ::umask(022);
    platform::replace_file(path, "new");
    EXPECT_EQ(mode_of(path), 0644u);
    for (const mode_t mode : {0600u, 0640u, 0604u}) {
        ::chmod(path.c_str(), mode);
        platform::replace_file(path, "again");
        EXPECT_EQ(mode_of(path), mode);
    }
    ::umask(old_mask);
}

TEST(ReplaceFileLinux, OwnLinksStayAndTheFileTheyLeadToIsReplacedInItsFolder) {
    const TempDir dir;
    fs::create_directories(dir / "dotfiles" / "cellora");
    fs::create_directories(dir / "data");
    const fs::path real = dir / "dotfiles" / "cellora" / "config.json";
    write_bytes(real, "old");
    ::chmod(real.c_str(), 0600);
    const struct {
        const char* name;
        fs::path link_target;
    } cases[] = {
        {"absolute", real},
        {"relative", fs::path("../dotfiles/cellora/config.json")},
        {"chain", dir / "data" / "absolute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dir / "data" / c.name;
        fs::create_symlink(c.link_target, link);
        platform::replace_file(link, c.name);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.link_target);
        EXPECT_EQ(read_bytes(real), c.name);
        EXPECT_EQ(mode_of(real), 0600u);
        EXPECT_EQ(entries(dir / "dotfiles" / "cellora"), 1u);
    }
    EXPECT_EQ(entries(dir / "data"), 3u);

    // A loop of links has no file at its end.
    fs::create_symlink("loop-b", dir / "data" / "loop-a");
    fs::create_symlink("loop-a", dir / "data" / "loop-b");
    EXPECT_THROW(platform::replace_file(dir / "data" / "loop-a", "x"), fs::filesystem_error);
}

TEST(ReplaceFileLinux, AnotherUsersLinkIsReplacedAndWhatItPointsAtStaysUntouched) {
    for (const bool target_exists : {true, false}) {
        SCOPED_TRACE(target_exists ? "link to a file" : "dangling link");
        const TempDir shared;
        const TempDir victim_home;
        const fs::path victim = victim_home / "precious.txt";
        if (target_exists) write_bytes(victim, "keep me");
        const fs::path path = shared / "cellora_tray.ico";
        fs::create_symlink(victim, path);
        ASSERT_EQ(::lchown(path.c_str(), OTHER_USER, OTHER_USER), 0);

        platform::replace_file(path, "icon");
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(read_bytes(path), "icon");
        if (target_exists)
            EXPECT_EQ(read_bytes(victim), "keep me");
        else
            EXPECT_FALSE(fs::exists(victim));
    }
}

// Writing stops past a size limit that binds root as well (a full disk to
// the writer); the signal it raises is ignored for the test's duration.
TEST(ReplaceFileLinux, AWriteCutShortKeepsTheOldFile) {
    const TempDir dir;
    const fs::path path = dir / "config.json";
    platform::replace_file(path, "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_THROW(platform::replace_file(path, std::string(4000, 'n')), fs::filesystem_error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

} // namespace
} // namespace cellora
