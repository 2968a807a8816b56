#pragma once
// The --log=FILE flag of the benchmarks that read a log; the rest of the
// arguments go on to the benchmark library.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

namespace cellora::bench {

struct LogArguments {
    std::filesystem::path log;
    std::vector<char*> rest;
};

// Nothing, after a usage line on standard error, when the flag is missing
// or names no file.
inline std::optional<LogArguments> take_log_flag(int argc, char** argv, const char* program) {
    LogArguments args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--log=", 6) == 0)
            args.log = argv[i] + 6;
        else
            args.rest.push_back(argv[i]);
    }
    if (args.log.empty() || !std::filesystem::exists(args.log)) {
        std::cerr << "usage: " << program << " --log=FILE [benchmark flags]\n";
        return std::nullopt;
    }
    return args;
}

} // namespace cellora::bench
