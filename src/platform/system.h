#pragma once
// Small services of the operating system that the core needs.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace cellora::platform {

// Local wall-clock time, broken down, with microseconds.
struct CivilNow {
    int year, month, day, hour, minute, second, microsecond;
};
CivilNow local_civil_now();

// Absolute path of the running executable.
std::filesystem::path executable_path();

// Prepares the console so UTF-8 text prints correctly (Windows code page).
void init_console();

// Ctrl+C, SIGTERM, or the console window being closed.
namespace stop_request {
void install_handlers();
// Waits up to `timeout`; true as soon as a stop was requested.
bool wait_for(std::chrono::milliseconds timeout);
bool requested();
// Test hook: asks for a stop as the handlers would.
void request();
} // namespace stop_request

} // namespace cellora::platform
