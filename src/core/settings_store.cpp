#include "core/settings_store.h"

#include <ostream>
#include <system_error>
#include <utility>

namespace cellora {

SettingsStore::SettingsStore(std::filesystem::path path, std::ostream& out)
    : path_(std::move(path)), out_(out) {
    LoadedSettings loaded = load_settings_file(path_);
    settings_ = std::move(loaded.settings);
    unreadable_ = std::move(loaded.problem);
    // A file that is there was written by an earlier start (or by the user):
    // whatever it holds, this start is not the first, and the defaults that
    // stand in for an unreadable file must not greet as if it were.
    if (unreadable_) settings_.set_first_run(false);
}

void SettingsStore::update(const std::function<void(Settings&)>& change) {
    const Settings before = settings_;
    change(settings_);
    if (!unreadable_ || keep_unreadable_file()) save_settings(settings_, path_);
    const SettingKeys changed = settings_.differences(before);
    if (changed.empty()) return;
    listeners_.notify(settings_, changed);
}

Subscription SettingsStore::subscribe(Listener listener) {
    return listeners_.subscribe(std::move(listener));
}

// Copies the unreadable file to its .bad name (through a link, to what it
// names), or moves it there when it cannot even be copied. Until one of the
// two works, nothing is saved over it.
bool SettingsStore::keep_unreadable_file() {
    auto kept = path_;
    kept += UNREADABLE_SETTINGS_SUFFIX;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec) && !ec) {
        unreadable_.reset(); // gone meanwhile: nothing left to keep
        return true;
    }
    std::filesystem::copy_file(path_, kept, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::error_code rename_ec;
        std::filesystem::rename(path_, kept, rename_ec);
        if (rename_ec) return false;
    }
    out_ << path_.filename().string() << " 无法读取 (" << *unreadable_ << ")，已另存为 "
         << kept.filename().string() << "，设置从默认值开始。" << std::endl;
    unreadable_.reset();
    return true;
}

} // namespace cellora
