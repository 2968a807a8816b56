#pragma once
// The per-user folders of the program, and whether a folder is safe from
// other users.
#include <filesystem>
#include <string>
#include <string_view>

namespace cellora::platform {

// The per-user folder for the program's data (not created here):
// $XDG_DATA_HOME/cellora, else <home>/.local/share/cellora, the home folder
// being $HOME or, where that is unset, the user's entry in the password
// database; %LOCALAPPDATA%\Cellora. Empty when the system names none.
std::filesystem::path user_data_dir();

// A folder of this user's alone for short-lived files (the tray icon file,
// the channel between two starts): $XDG_RUNTIME_DIR/cellora, else
// cellora-<uid> in the temporary folder, made with no access for others and
// refused when anyone else owns it; %TEMP% on Windows, which is per user.
// Throws std::system_error when no such folder can be had.
std::filesystem::path user_runtime_dir();

// The name under which the window of a data folder listens for a later start
// of the same folder (`key` tells the folders apart): a socket in
// user_runtime_dir() on Linux; a pipe name on Windows, where pipes have a
// namespace of their own. Throws std::system_error like user_runtime_dir().
std::string instance_channel_name(std::string_view key);

enum class FolderTrust {
    Own,            // this user's, and no one else can add or replace files in it
    OtherOwner,     // owned by someone else
    OthersCanWrite, // other users may write in it (a shared temporary folder)
    ForeignLink     // a symbolic link that someone else made
};
// Where a folder stands; Own where the system keeps such rights elsewhere
// (Windows' per-user folders). A folder that does not exist reads as Own. A
// link of the user's own is followed and its target judged.
FolderTrust folder_trust(const std::filesystem::path& folder);

} // namespace cellora::platform
