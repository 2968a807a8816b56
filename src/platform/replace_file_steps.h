#pragma once
// The system calls under replace_file, one back end per system; the order of
// the steps and the naming of temporaries live in replace_file.cpp.
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/replace_file.h"

namespace cellora::platform::replace_steps {

// The file that a write to `path` should replace: the end of a chain of the
// user's own symbolic links, or `path` itself. Throws filesystem_error for a
// chain that never ends.
std::filesystem::path resolve_own_links(const std::filesystem::path& path);

// The permission bits of the regular file at `file`, to carry over; nothing
// when there is none or the system keeps rights elsewhere (ACLs on Windows).
std::optional<unsigned> file_mode(const std::filesystem::path& file);

// Creates `file` exclusively (never through a link), gives it `mode` when
// set, writes what `produce` hands to its sink, and syncs it to the disk.
// errc::file_exists when the name is taken, which leaves that file alone. A
// failed write is thrown from the sink as std::system_error, through
// `produce`; what `produce` throws passes through, the file being closed.
std::error_code write_new_file(const std::filesystem::path& file,
                               const std::function<void(const ByteSink&)>& produce,
                               std::optional<unsigned> mode);

// Renames `from` over `to` in one step; the rename itself reaches the disk
// before the call returns where the system allows.
std::error_code rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

unsigned long current_process_id();
bool process_running(unsigned long pid);

} // namespace cellora::platform::replace_steps
