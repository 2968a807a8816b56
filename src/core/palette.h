#pragma once
// The colours that several parts of the window share, each named once: the
// ground of the window, its pages and the controls laid on it, and the
// accent of whatever is active or chosen. Plain text, so that style sheets,
// Qt colours and the Qt-free chart rules can all take them.

namespace cellora::palette {

inline constexpr char PAGE[] = "#f2f4fb";
inline constexpr char ACCENT[] = "#007bff";

} // namespace cellora::palette
