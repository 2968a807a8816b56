// Any bytes as config.json: loading never fails (nor runs out of stack), a
// text that is refused gives the defaults, and what is saved is ASCII and
// loads back to the same settings.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cellora::LoadedSettings loaded = cellora::read_settings_text(text);
    if (loaded.problem && loaded.settings.json() != cellora::Settings().json()) std::abort();
    const std::string saved = cellora::settings_to_text(loaded.settings);
    for (unsigned char c : saved)
        if (c >= 0x80) std::abort();
    const cellora::LoadedSettings again = cellora::read_settings_text(saved);
    if (again.problem || again.settings.json() != loaded.settings.json()) std::abort();
    return 0;
}
