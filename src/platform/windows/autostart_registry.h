#pragma once
// The autostart entry as a REG_SZ value under a key of HKEY_CURRENT_USER.
// create_autostart_store() uses the Run key and the value "Cellora"; tests
// name a key of their own so that they leave the user's Run key alone.
#include <memory>
#include <string>

#include "platform/autostart_store.h"

namespace cellora::platform {

inline constexpr const char* RUN_KEY_PATH = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* AUTOSTART_VALUE_NAME = "Cellora";

// Both texts are UTF-8. The key is created on the first write if it is missing.
std::unique_ptr<AutostartStore> create_registry_autostart_store(const std::string& key_path,
                                                                const std::string& value_name);

} // namespace cellora::platform
