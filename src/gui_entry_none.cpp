// The window mode of a build without the window (the console-only build).
#include <iostream>

#include "gui_entry.h"

namespace cellora {

int start_gui(int /*interval_seconds*/, bool /*start_minimized*/) {
    std::cout << "此版本不含窗口界面，请使用 --cli 启动控制台监控。" << std::endl;
    return 1;
}

// The console-only build has only the console, where the text already is.
void show_start_failure(const std::string& /*text*/) {}

} // namespace cellora
