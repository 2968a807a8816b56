#pragma once
// The one owner of config.json while the window runs: it loads the file once,
// applies every change, saves, and tells whoever listens which keys changed.
// Nothing else reads or writes the file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/listener_list.h"
#include "core/settings.h"
#include "core/subscription.h"

namespace cellora {

// A file that could not be read is kept under this suffix before the first
// save replaces it, so a user's settings with one stray comma are not lost.
inline constexpr const char* UNREADABLE_SETTINGS_SUFFIX = ".bad";

class SettingsStore {
public:
    // Called after a change with the settings as they now stand and the keys
    // whose values the change altered.
    using Listener = std::function<void(const Settings& settings, const SettingKeys& changed)>;

    // Loads `path`: the defaults when it is missing or unreadable. The one
    // line about keeping an unreadable file aside goes to `out`.
    explicit SettingsStore(std::filesystem::path path, std::ostream& out);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const Settings& get() const { return settings_; }

    // Applies `change`, saves the whole mapping (also when nothing changed:
    // a choice made again is saved again), then tells every listener, in the
    // order they subscribed, when any key's value changed. A failed save is
    // ignored: the change holds for this run and the next save writes it.
    void update(const std::function<void(Settings&)>& change);

    // A listener may update the store or end any subscription, its own too.
    [[nodiscard]] Subscription subscribe(Listener listener);

private:
    bool keep_unreadable_file();

    std::filesystem::path path_;
    std::ostream& out_;
    Settings settings_;
    // Why the file on disk could not be read, until it has been kept aside.
    std::optional<std::string> unreadable_;
    ListenerList<const Settings&, const SettingKeys&> listeners_;
};

} // namespace cellora
