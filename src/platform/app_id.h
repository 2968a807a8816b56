#pragma once
// The reverse-DNS id that the desktop knows the program by: the name of its
// menu entry and theme icon. The build sets it (cmake/CelloraApp.cmake), so
// the installed files and the code cannot disagree.

namespace cellora::platform {

inline constexpr const char* APP_ID = CELLORA_APP_ID;

} // namespace cellora::platform
