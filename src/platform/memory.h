#pragma once
// Hints about how the system backs the program's memory.
#include <cstddef>

namespace cellora::platform {

// The huge page of x86-64 systems.
inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// Asks the system to back [data, data + bytes) with huge pages where it can,
// so that filling a large buffer costs one page fault per 2 MiB, not one per
// 4 KiB. A hint: ignored where it is not supported.
void prefer_huge_pages(void* data, std::size_t bytes);

} // namespace cellora::platform
