#pragma once
// One program per user and data folder: two programs logging into one folder
// would double every row and every notice, and two savers would garble
// config.json. Whoever holds the folder's lock file runs; a later start looks
// at what the holder wrote into the file to decide what to do.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/instance_lock.h"

namespace cellora {

inline constexpr const char* INSTANCE_LOCK_FILE = "cellora.lock";
// Where the lock goes when cellora.lock cannot be opened as a plain file (a
// folder, a link, a pipe under its name): every start looks here then, so
// the rule still holds; only where neither can be locked is the start refused.
inline constexpr const char* SPARE_LOCK_FILE = "cellora-spare.lock";
// What a holder writes into the lock file.
inline constexpr std::string_view HOLDER_WINDOW = "window";
inline constexpr std::string_view HOLDER_CONSOLE = "console";

struct FolderLock {
    enum class Outcome {
        Held,   // ours until `lock` is destroyed
        Busy,   // another program holds the folder
        Refused // no lock file can be made or locked here: `refusal` says why
    };
    Outcome outcome = Outcome::Refused;
    std::unique_ptr<platform::InstanceLock> lock;
    std::string refusal; // the one line that ends the start, when refused
};

// Tries once, without waiting, to take the lock of the working folder, and
// writes `holder` into it when it does. A program that cannot take it does
// not run: running unguarded would let every later start log beside it.
FolderLock lock_working_folder(std::string_view holder);
// What the holder of the working folder's lock wrote; empty when unknown.
std::string working_folder_holder();

// The key of a data folder for the channel by which a second window start
// asks the first to show itself: the same for every start in that folder,
// given its canonical path, and different for another folder.
std::string instance_key(const std::filesystem::path& canonical_folder);

// Why a start ends when the folder cannot be locked.
std::string lock_refusal_line(const std::filesystem::path& folder, const std::string& reason);

// The console monitor's one line when the folder is taken.
std::string console_busy_line(const std::filesystem::path& folder);
// The message box of a window start while a console monitor holds the folder.
std::string window_beside_console_text(const std::filesystem::path& folder);
// ... and while a holder holds it that does not answer.
std::string window_beside_silent_holder_text(const std::filesystem::path& folder);

} // namespace cellora
