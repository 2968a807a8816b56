#include "platform/loadable_module.h"

#include <dlfcn.h>

#include <string_view>

namespace cellora::platform {

namespace {

// dlerror() names the file first when the fault is the file's own; the caller
// names it already.
std::string last_error(const std::filesystem::path& file) {
    const char* text = ::dlerror();
    std::string_view reason = text ? text : "unknown error";
    const std::string prefix = file.string() + ": ";
    if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());
    return std::string(reason);
}

} // namespace

LoadedSymbol load_symbol(const std::filesystem::path& file, const char* name) {
    if (!file.is_absolute()) return {nullptr, "not an absolute path"};
    // What it exports is for this caller alone, not for libraries loaded later.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, last_error(file)};
    ::dlerror();
    void* address = ::dlsym(handle, name);
    if (!address) return {nullptr, last_error(file)};
    return {address, {}};
}

} // namespace cellora::platform
