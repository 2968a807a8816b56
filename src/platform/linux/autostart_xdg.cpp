// The Linux counterpart of the Windows Run key: a desktop entry in the XDG
// autostart folder, which every freedesktop session starts at log-on.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/app_id.h"
#include "platform/autostart_store.h"
#include "platform/replace_file.h"

namespace cellora::platform {

namespace {

std::filesystem::path autostart_file() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        throw std::runtime_error(
            "no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return config / "autostart" / "cellora.desktop";
}

// The core hands over the Run-key form, "<path>" plus " --minimized" for a
// hidden start. A desktop entry needs its own quoting: inside the quotes of
// Exec, " ` $ and \ take a backslash, and the file format then doubles every
// backslash once more.
std::string exec_value(const std::string& command) {
    constexpr std::string_view HIDDEN = " --minimized";
    std::string_view rest = command;
    bool minimized = false;
    if (rest.size() >= HIDDEN.size() && rest.substr(rest.size() - HIDDEN.size()) == HIDDEN) {
        minimized = true;
        rest.remove_suffix(HIDDEN.size());
    }
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
        throw std::runtime_error("unexpected autostart command: " + command);
    rest = rest.substr(1, rest.size() - 2);
    std::string quoted = "\"";
    for (char c : rest) {
        if (c == '\n' || c == '\r')
            throw std::runtime_error("the program's path holds a line break and cannot be started "
                                     "from an autostart entry");
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return minimized ? value + std::string(HIDDEN) : value;
}

std::string describe(const std::filesystem::path& path, const std::error_code& ec) {
    return "[Errno " + std::to_string(ec.value()) + "] " + ec.message() + ": '" + path.string() +
           "'";
}

class XdgAutostartStore final : public AutostartStore {
public:
    bool has_entry() override {
        std::error_code ec;
        const bool exists = std::filesystem::exists(autostart_file(), ec);
        if (ec) throw std::runtime_error(describe(autostart_file(), ec));
        return exists;
    }

    void write_entry(const std::string& command) override {
        const auto path = autostart_file();
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) throw std::runtime_error(describe(path.parent_path(), ec));
        // The icon by the app id, as the menu entry has it, so that the
        // session's list of log-on programs shows our logo.
        const std::string entry = "[Desktop Entry]\nType=Application\nName=Cellora\n"
                                  "Comment=Battery monitor\nIcon=" +
                                  std::string(APP_ID) + "\nExec=" + exec_value(command) +
                                  "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
        try {
            replace_file(path, entry);
        } catch (const std::filesystem::filesystem_error& e) {
            throw std::runtime_error(describe(path, e.code()));
        }
    }

    void remove_entry() override {
        const auto path = autostart_file();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        if (ec) throw std::runtime_error(describe(path, ec));
    }
};

} // namespace

std::unique_ptr<AutostartStore> create_autostart_store() {
    return std::make_unique<XdgAutostartStore>();
}

} // namespace cellora::platform
