// Any bytes as config.json: loading never fails, and what is saved is ASCII
// and loads back to the same settings.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cellora::Settings settings = cellora::settings_from_text(text);
    const std::string saved = cellora::settings_to_text(settings);
    for (unsigned char c : saved)
        if (c >= 0x80) std::abort();
    if (cellora::settings_from_text(saved).json() != settings.json()) std::abort();
    return 0;
}
