#include "platform/memory.h"

namespace cellora::platform {

// Large pages on Windows need the "Lock pages in memory" right, which an
// ordinary user's program does not hold; the default pages stay.
void prefer_huge_pages(void*, std::size_t) {}

} // namespace cellora::platform
