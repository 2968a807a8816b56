// The autostart entry in the registry of the current user.
#include "platform/windows/autostart_registry.h"

#include <windows.h>

#include <stdexcept>
#include <utility>

#include "platform/windows/wide_text.h"

namespace cellora::platform {
namespace {

// Owns one open registry handle and closes it when the scope ends, so every return and every throw
// in the store's methods releases the key; copying is deleted so two objects never close the same
// handle.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    // Hands the address of the empty handle to the opening call as its out parameter; the
    // destructor closes it only if that call filled it in.
    HKEY* put() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Each method opens the key afresh and closes it before returning, so the store holds no handle
// between calls.
class RegistryAutostartStore final : public AutostartStore {
public:
    // Both names are converted to UTF-16 once here, which throws on text that is not valid UTF-8;
    // the UTF-8 path is kept only for error messages.
    RegistryAutostartStore(const std::string& key_path, const std::string& value_name)
        : key_text_(key_path), key_path_(to_utf16(key_path)), value_name_(to_utf16(value_name)) {}

    bool has_entry() override {
        RegistryKey key;
        LSTATUS status =
            RegOpenKeyExW(HKEY_CURRENT_USER, key_path_.c_str(), 0, KEY_QUERY_VALUE, key.put());
        // No key, no value: a fresh profile may lack the Run key altogether.
        if (status == ERROR_FILE_NOT_FOUND) return false;
        if (status != ERROR_SUCCESS) fail("open", status);
        // Any data counts, also data of another type that someone wrote by hand.
        status =
            RegQueryValueExW(key.get(), value_name_.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_FILE_NOT_FOUND) return false;
        if (status != ERROR_SUCCESS) fail("read", status);
        return true;
    }

    void write_entry(const std::string& command) override {
        const std::wstring data = to_utf16(command);
        RegistryKey key;
        // Opens the key, creating it when missing, so a first write needs no separate setup step.
        LSTATUS status =
            RegCreateKeyExW(HKEY_CURRENT_USER, key_path_.c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.put(), nullptr);
        if (status != ERROR_SUCCESS) fail("open", status);
        // REG_SZ data is counted in bytes and carries its terminating null.
        const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key.get(), value_name_.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(data.c_str()), bytes);
        if (status != ERROR_SUCCESS) fail("write", status);
    }

    void remove_entry() override {
        RegistryKey key;
        LSTATUS status =
            RegOpenKeyExW(HKEY_CURRENT_USER, key_path_.c_str(), 0, KEY_SET_VALUE, key.put());
        // A missing key holds no value, so the entry is already in the wanted state.
        if (status == ERROR_FILE_NOT_FOUND) return;
        if (status != ERROR_SUCCESS) fail("open", status);
        status = RegDeleteValueW(key.get(), value_name_.c_str());
        // A value that is already gone counts as success, so removing twice does not throw.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) fail("delete", status);
    }

private:
    // Messages take the form "registry delete HKCU\<key path>: <system text> (<code>)".
    [[noreturn]] void fail(const char* action, LSTATUS status) const {
        throw std::runtime_error(std::string("registry ") + action + " HKCU\\" + key_text_ + ": " +
                                 win32_error_text(static_cast<DWORD>(status)));
    }

    std::string key_text_;
    std::wstring key_path_;
    std::wstring value_name_;
};

} // namespace

std::unique_ptr<AutostartStore> create_registry_autostart_store(const std::string& key_path,
                                                                const std::string& value_name) {
    return std::make_unique<RegistryAutostartStore>(key_path, value_name);
}

std::unique_ptr<AutostartStore> create_autostart_store() {
    return create_registry_autostart_store(RUN_KEY_PATH, AUTOSTART_VALUE_NAME);
}

} // namespace cellora::platform
