/*
 * Maps the process's arguments to a start mode, pulls out the report file name, and builds the
 * version and usage texts. Flags are matched as exact whole arguments at any position. The usage
 * text lists the same flags and environment variables that the rest of the program reads.
 */
#include "core/command_line.h"

#include <algorithm>
#include <iterator>

#include "core/version.h"

namespace cellora {

// The checks run in priority order, so when several flags are given the first one tested wins. For
// example, "--cli --help" chooses Help.
Mode choose_mode(std::span<const std::string_view> args) {
    const auto has = [&](std::string_view flag) {
        return std::find(args.begin(), args.end(), flag) != args.end();
    };
    if (has("--help")) return Mode::Help;
    if (has("--version")) return Mode::Version;
    if (has("--report")) return Mode::Report;
    if (has("--cli")) return Mode::Console;
    if (has("--minimized")) return Mode::WindowHidden;
    return Mode::Window;
}

// Takes the argument right after the first "--report". An empty view means there is no "--report"
// or nothing follows it.
std::string_view report_file_argument(std::span<const std::string_view> args) {
    const auto it = std::find(args.begin(), args.end(), std::string_view("--report"));
    if (it == args.end() || std::next(it) == args.end()) return {};
    return *std::next(it);
}

std::string version_text() {
    // Joins the product name with the version macro from core/version.h.
    return std::string("Cellora ") + CELLORA_VERSION;
}

std::string help_text() {
    return "用法: cellora [--minimized | --cli | --report 文件 | --version | --help]\n"
           "\n"
           "  cellora              打开主窗口\n"
           "  cellora --minimized  启动时隐藏主窗口，只显示托盘图标\n"
           "  cellora --cli        控制台监控: 每 10 秒记录并打印一次读数，按 Ctrl+C 停止\n"
           "  cellora --report 文件\n"
           "                       把电池报告写入文件: 以 .json 结尾时为 JSON，否则为 HTML\n"
           "  cellora --version    显示版本\n"
           "  cellora --help       显示本说明\n"
           "\n"
           "日志 battery_log.csv 和设置 config.json 保存在程序所在的文件夹；该文件夹不可写时，\n"
           "保存在用户的数据文件夹 ($XDG_DATA_HOME/cellora 或 ~/.local/share/cellora，\n"
           "Windows 上为 %LOCALAPPDATA%\\Cellora)。每个数据文件夹同时只运行一个 Cellora。\n"
           "\n"
           "环境变量:\n"
           "  CELLORA_BATTERY=sim       使用模拟的笔记本电池\n"
           "  CELLORA_SIM_SEED=N        模拟电池的种子 (同一种子给出同样的过程)\n"
           "  CELLORA_POWER_SUPPLY=DIR  从 DIR 读取电池，而不是 /sys/class/power_supply (Linux)\n";
}

} // namespace cellora
