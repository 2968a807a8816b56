// Where the program's files go on a machine shared with other users: the
// home folder without $HOME, a runtime folder of the user's own, and data
// folders that another user owns or may write in refused.
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/program_paths.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

namespace fs = std::filesystem;
using platform::FolderTrust;
using testing::ScopedEnv;
using testing::TempDir;

// Tests run as root here, so "another user" is one that root hands a file to.
constexpr uid_t OTHER_USER = 65534; // nobody
constexpr gid_t OTHER_GROUP = 65534;

fs::path folder_with(const TempDir& dir, const char* name, mode_t mode, uid_t owner, gid_t group) {
    const fs::path folder = dir / name;
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), owner, group), 0) << "giving a folder away needs root";
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

TEST(FolderTrust, OwnFoldersOnlyWhenNoOneElseCanWriteThem) {
    const TempDir dir;
    const uid_t me = ::geteuid();
    const gid_t my_group = ::getegid();
    const struct {
        const char* name;
        mode_t mode;
        uid_t owner;
        gid_t group;
        FolderTrust trust;
    } cases[] = {
        {"private", 0700, me, my_group, FolderTrust::Own},
        {"usual", 0755, me, my_group, FolderTrust::Own},
        {"own group writes", 0775, me, my_group, FolderTrust::Own},
        {"shared group writes", 0775, me, OTHER_GROUP, FolderTrust::OthersCanWrite},
        {"everyone writes", 0777, me, my_group, FolderTrust::OthersCanWrite},
        {"shared temporary", 01777, me, my_group, FolderTrust::OthersCanWrite},
        {"someone else's", 0755, OTHER_USER, OTHER_GROUP, FolderTrust::OtherOwner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::folder_trust(folder_with(dir, c.name, c.mode, c.owner, c.group)),
                  c.trust)
            << c.name;
}

TEST(UserFolders, TheHomeFolderComesFromThePasswordDatabaseWithoutHome) {
    const ScopedEnv no_xdg("XDG_DATA_HOME", nullptr);
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        const ScopedEnv env("HOME", home);
        EXPECT_EQ(platform::user_data_dir(), fs::path(me->pw_dir) / ".local/share/cellora");
    }
    {
        const ScopedEnv env("HOME", "/home/someone");
        EXPECT_EQ(platform::user_data_dir(), fs::path("/home/someone/.local/share/cellora"));
    }
    const ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(platform::user_data_dir(), fs::path("/data/xdg/cellora"));
}

TEST(UserFolders, TheRuntimeFolderIsPrivateAndNeverAnotherUsers) {
    const TempDir dir;
    // $XDG_RUNTIME_DIR when it is the user's alone: a folder of ours in it.
    const fs::path runtime = folder_with(dir, "run", 0700, ::geteuid(), ::getegid());
    {
        const ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(platform::user_runtime_dir(), runtime / "cellora");
        struct stat info {};
        ASSERT_EQ(::stat((runtime / "cellora").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Otherwise, and for a runtime folder others may write: cellora-<uid> in
    // the temporary folder, its loose rights tightened.
    const fs::path temp = folder_with(dir, "tmp", 01777, ::geteuid(), ::getegid());
    const ScopedEnv tmpdir("TMPDIR", temp.c_str());
    const fs::path ours = temp / ("cellora-" + std::to_string(::geteuid()));
    fs::create_directory(ours);
    ::chmod(ours.c_str(), 0755);
    for (const char* value : {static_cast<const char*>(nullptr), temp.c_str()}) {
        const ScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(platform::user_runtime_dir(), ours);
        struct stat info {};
        ASSERT_EQ(::stat(ours.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Someone who made our folder's name first, or a link there, is refused.
    const ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
    fs::remove(ours);
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", ours);
    EXPECT_THROW(platform::user_runtime_dir(), std::system_error);
    fs::remove(ours);
    fs::create_directory(ours);
    ASSERT_EQ(::chown(ours.c_str(), OTHER_USER, OTHER_GROUP), 0);
    EXPECT_THROW(platform::user_runtime_dir(), std::system_error);
}

TEST(WorkingDir, FoldersOthersCanWriteAreLeftForTheUserFolderOrRefused) {
    const TempDir dir;
    const fs::path shared = folder_with(dir, "shared", 01777, ::geteuid(), ::getegid());
    const fs::path theirs = folder_with(dir, "theirs", 0755, OTHER_USER, OTHER_GROUP);
    const fs::path user = dir / "user" / "cellora";

    // A program in a shared folder keeps its files in the user's folder.
    EXPECT_EQ(choose_working_dir(shared, user).folder, user);
    EXPECT_EQ(choose_working_dir(theirs, user).folder, user);

    // With no safe folder to go to, the start is refused with the reason.
    const WorkingDirChoice refused = choose_working_dir(shared, {});
    EXPECT_TRUE(refused.folder.empty());
    EXPECT_EQ(refused.refusal, "数据文件夹不安全，Cellora 不在其中读写: " + shared.string() +
                                   " (其他用户可以在其中写入)");
    const WorkingDirChoice refused_user = choose_working_dir(dir / "missing-file" / "bin", theirs);
    EXPECT_EQ(refused_user.refusal,
              "数据文件夹不安全，Cellora 不在其中读写: " + theirs.string() + " (它属于另一个用户)");
}

// $XDG_DATA_HOME in a shared folder: another user plants `cellora` there as
// a link to a folder of the user's own (another program's settings). The
// link is refused before anything is read or written through it; a link
// the user made is followed.
TEST(WorkingDir, ALinkAnotherUserMadeIsNeverFollowed) {
    const TempDir dir;
    const fs::path shared = folder_with(dir, "shared", 01777, ::geteuid(), ::getegid());
    const fs::path victim = folder_with(dir, "other-app", 0700, ::geteuid(), ::getegid());
    testing::write_bytes(victim / "config.json", "{\"theirs\": 1}");
    const fs::path planted = shared / "cellora";
    fs::create_directory_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), OTHER_USER, OTHER_GROUP), 0);

    EXPECT_EQ(platform::folder_trust(planted), FolderTrust::ForeignLink);
    const WorkingDirChoice refused = choose_working_dir(dir / "missing-file" / "bin", planted);
    EXPECT_TRUE(refused.folder.empty());
    EXPECT_EQ(refused.refusal, "数据文件夹不安全，Cellora 不在其中读写: " + planted.string() +
                                   " (它是另一个用户建立的链接)");
    EXPECT_EQ(std::distance(fs::directory_iterator(victim), fs::directory_iterator()), 1);

    ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_EQ(choose_working_dir(dir / "missing-file" / "bin", planted).folder, planted);
}

} // namespace
} // namespace cellora
