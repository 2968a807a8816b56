#pragma once
// The one way this program replaces a whole file (the settings, the autostart
// entry, the tray icon file), so that a reader, a crash or a power cut sees
// the old file or the new one, never a mix, and never anything but that file
// is touched.
#include <filesystem>
#include <functional>
#include <string_view>

namespace cellora::platform {

// Replaces the content of the file at `path` by `bytes`:
// - the bytes go to a new file, beside the one replaced, under a name that no
//   one else uses (created exclusively); it is written, flushed and synced to
//   the disk, then renamed over the old file;
// - the file at `path` is never opened, so nothing is ever written through a
//   link planted there: a symbolic link of another user is replaced itself,
//   while a link of the user's own (a config.json kept with other dotfiles)
//   stays, and the file it leads to is replaced in that file's folder;
// - the replaced file's permission bits carry over; a new file gets the usual
//   ones (0666 less the umask);
// - temporaries left by earlier writers of that file that ended mid-write
//   (and the fixed-name ".tmp" of older versions) are removed.
// Throws std::filesystem::filesystem_error naming `path` on any failure; the
// old file then stays as it was and no temporary is left behind.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

// The same for content too large to hold at once: `produce` hands the new
// file's bytes piece by piece to the sink it is given. Whatever `produce`
// throws ends the replacement (the old file stays, no temporary is left) and
// reaches the caller.
using ByteSink = std::function<void(std::string_view)>;
void replace_file_from(const std::filesystem::path& path,
                       const std::function<void(const ByteSink&)>& produce);

} // namespace cellora::platform
