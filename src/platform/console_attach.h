#pragma once
// The window program is linked for the GUI subsystem, so that starting it from
// Explorer, the Start menu or the Run key opens no console window. Its console
// mode still has lines to print and must stop on Ctrl+C or when its console
// closes: before printing it takes the console of the program that started it
// (a command prompt), or opens one of its own when there is none. Output that
// the starter redirected to a file or a pipe stays there.
namespace cellora::platform {

#ifdef _WIN32
void attach_console();
#else
// A Linux program always keeps the terminal it was started from.
inline void attach_console() {}
#endif

} // namespace cellora::platform
