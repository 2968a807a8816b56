#include "core/settings_store.h"

#include <ostream>
#include <system_error>
#include <utility>

namespace cellora {

struct SettingsStore::Listeners {
    struct Entry {
        std::uint64_t id;
        Listener listener;
        bool active = true;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t next_id = 1;
};

SettingsStore::SettingsStore(std::filesystem::path path, std::ostream& out)
    : path_(std::move(path)), out_(out), listeners_(std::make_shared<Listeners>()) {
    LoadedSettings loaded = load_settings_file(path_);
    settings_ = std::move(loaded.settings);
    unreadable_ = std::move(loaded.problem);
}

void SettingsStore::update(const std::function<void(Settings&)>& change) {
    const Settings before = settings_;
    change(settings_);
    if (!unreadable_ || keep_unreadable_file()) save_settings(settings_, path_);
    const SettingKeys changed = settings_.differences(before);
    if (changed.empty()) return;
    // A copy, and a local owner: a listener may subscribe, cancel, or end
    // the store's owner's listeners while the loop runs.
    const std::shared_ptr<Listeners> listeners = listeners_;
    const auto entries = listeners->entries;
    for (const auto& entry : entries)
        if (entry->active) entry->listener(settings_, changed);
}

Subscription SettingsStore::subscribe(Listener listener) {
    const std::uint64_t id = listeners_->next_id++;
    listeners_->entries.push_back(
        std::make_shared<Listeners::Entry>(Listeners::Entry{id, std::move(listener)}));
    std::weak_ptr<Listeners> weak = listeners_;
    return Subscription([weak, id] {
        const auto listeners = weak.lock();
        if (!listeners) return;
        std::erase_if(listeners->entries, [id](const auto& entry) {
            if (entry->id != id) return false;
            entry->active = false;
            return true;
        });
    });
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
