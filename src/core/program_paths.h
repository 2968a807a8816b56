#pragma once
// Where the program keeps its files and finds its resources.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace cellora {

std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);

// Whether a new file can be created in `folder` (tried for real, then removed).
bool folder_is_writable(const std::filesystem::path& folder);
// The same, with the system's reason when it cannot.
std::error_code folder_write_error(const std::filesystem::path& folder);

struct WorkingDirChoice {
    std::filesystem::path folder; // empty when refused
    std::string refusal;          // the one line that says why, when refused
};

// The folder that holds the log and the settings: the executable's folder, so
// both files live beside the program; where that folder cannot be written,
// is not the user's own, or belongs to an installed copy (its resources in
// `../share/cellora`: a copy every user runs, and one that root would make
// write into /usr/bin), the per-user data folder (`user_dir`, empty when
// unknown), created when missing. A folder that another user owns or may
// write in, or a link to it that another user made, is refused: files there
// could be swapped for links that make the program append to, or empty,
// files of the user's choosing. A start with no folder it can write is
// refused too, naming the folder and the reason.
WorkingDirChoice choose_working_dir(const std::filesystem::path& exe_dir,
                                    const std::filesystem::path& user_dir);

// The folder of the program's resources: `../share/cellora` beside the
// executable's folder in an installed copy, else the executable's folder.
std::filesystem::path resource_dir(const std::filesystem::path& exe_dir);

// `relative_path` joined to the running program's resource folder. Does not
// test whether the file exists; callers do.
std::filesystem::path resource_path(std::string_view relative_path);

} // namespace cellora
