#include "analysis/packed_blocks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"

namespace cellora {

namespace {

// Pages double from 64 KiB, so an hour of history stays small, up to the
// huge page, in which a year of history is a few dozen pages.
constexpr std::size_t FIRST_PAGE_BYTES = std::size_t{64} << 10;
constexpr std::align_val_t HUGE_PAGE_ALIGN{platform::HUGE_PAGE_BYTES};

} // namespace

void PackedPageDeleter::operator()(std::uint8_t* page) const {
    if (huge)
        ::operator delete(page, HUGE_PAGE_ALIGN);
    else
        ::operator delete(page);
}

PackedBlocks::Page PackedBlocks::new_page(std::size_t size) {
    Page page;
    page.size = size;
    const bool huge = size == platform::HUGE_PAGE_BYTES;
    // Raw storage: nothing writes a byte of it before a block is copied in,
    // so untouched pages are never made resident.
    auto* bytes = static_cast<std::uint8_t*>(huge ? ::operator new(size, HUGE_PAGE_ALIGN)
                                                  : ::operator new(size));
    page.bytes = std::unique_ptr<std::uint8_t[], PackedPageDeleter>(bytes, PackedPageDeleter{huge});
    if (huge) platform::prefer_huge_pages(bytes, size);
    return page;
}

bool PackedBlocks::add(std::span<const LocalTime> times, std::span<const double> percents,
                       std::size_t at_most) {
    scratch_.clear();
    pack_samples(times, percents, scratch_);
    // The writer keeps zeros after what it wrote: they are the block's padding.
    const std::size_t bytes = scratch_.byte_size();
    if (bytes > at_most) return false;
    const std::size_t needed = bytes + BIT_STREAM_PADDING;
    if (pages_.empty() || pages_.back().size - pages_.back().used < needed) {
        const std::size_t size = pages_.empty()
                                     ? FIRST_PAGE_BYTES
                                     : std::min(pages_.back().size * 2, platform::HUGE_PAGE_BYTES);
        pages_.push_back(new_page(size));
    }
    Page& page = pages_.back();
    std::uint8_t* at = page.bytes.get() + page.used;
    std::memcpy(at, scratch_.data(), needed);
    page.used += bytes;
    blocks_.push_back(at);
    return true;
}

void PackedBlocks::clear() {
    blocks_ = std::vector<const std::uint8_t*>();
    pages_ = std::vector<Page>();
    scratch_.clear();
}

std::size_t PackedBlocks::memory_bytes() const {
    std::size_t bytes =
        blocks_.capacity() * sizeof(const std::uint8_t*) + pages_.capacity() * sizeof(Page);
    for (const Page& page : pages_) bytes += page.size;
    return bytes;
}

} // namespace cellora
