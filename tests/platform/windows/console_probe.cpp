// A console program for the tests to start as a child process:
//   console_probe utf8     prints two of the console program's lines, the way
//                          it prints them, for the parent to read from a pipe
//   console_probe ctrl-c   sends Ctrl+C to its own console and reports whether
//                          the stop request saw it
// With CELLORA_PROBE_ARGS_FILE set it first writes its arguments there, one a
// line: a test puts it in the window program's place to see what it was given.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace stop_request = cellora::platform::stop_request;

int main(int argc, char** argv) {
    if (const char* args_file = std::getenv("CELLORA_PROBE_ARGS_FILE")) {
        std::ofstream out(args_file, std::ios::binary);
        for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
        return out ? 0 : 1;
    }
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "utf8") {
        cellora::platform::init_console();
        std::cout << "按 Ctrl+C 停止。" << std::endl;
        std::printf("电量: %5.1f%% | 充电中: %s\n", 85.7, "True");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (mode == "ctrl-c") {
        stop_request::install_handlers();
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
            std::printf("GenerateConsoleCtrlEvent failed: %lu\n", GetLastError());
            return 1;
        }
        // Without our handler the default one ends the process here, and
        // nothing is printed.
        std::printf(stop_request::wait_for(std::chrono::seconds(10)) ? "stopped\n"
                                                                     : "not stopped\n");
        return 0;
    }
    std::fprintf(stderr, "usage: console_probe utf8|ctrl-c\n");
    return 2;
}
