#pragma once
// A library that the program loads while it runs, by the file's own path.
#include <filesystem>
#include <string>

namespace cellora::platform {

struct LoadedSymbol {
    void* address = nullptr; // null when the library or the name was not found
    std::string error;       // the system's reason then, without the file's name
};

// Loads the library `file` with all its references bound at once (a missing
// one fails here, not later in the middle of the program) and finds `name` in
// it. `file` must be absolute: a bare name would be searched for along the
// loader's paths, where another file could stand in for ours. The library
// stays loaded until the process ends.
LoadedSymbol load_symbol(const std::filesystem::path& file, const char* name);

} // namespace cellora::platform
