// Prints two of the console program's lines the way it prints them, so that
// a test can read the bytes from a pipe.
#include <cstdio>
#include <iostream>

#include "platform/system.h"

int main() {
    cellora::platform::init_console();
    std::cout << "按 Ctrl+C 停止。" << std::endl;
    std::printf("电量: %5.1f%% | 充电中: %s\n", 85.7, "True");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
