#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace cellora::platform {

void prefer_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    // Only whole, aligned huge pages can be backed by one; the rest stays as it is.
    if (bytes >= HUGE_PAGE_BYTES && reinterpret_cast<std::uintptr_t>(data) % HUGE_PAGE_BYTES == 0)
        ::madvise(data, bytes, MADV_HUGEPAGE);
#endif
}

} // namespace cellora::platform
