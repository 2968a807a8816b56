#pragma once
// The sealed part of the sample series: full blocks of samples, packed one
// after another into large pages that never move.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis/bit_stream.h"
#include "analysis/sample_codec.h"
#include "core/local_time.h"

namespace cellora {

// Frees a page of packed blocks; huge pages were allocated aligned.
struct PackedPageDeleter {
    bool huge = false;
    void operator()(std::uint8_t* page) const;
};

class PackedBlocks {
public:
    // A block is decoded from its start for any sample in it: 256 keeps one
    // look-up under a microsecond and the per-block headers near a tenth of
    // a byte per sample.
    static constexpr std::size_t BLOCK_SAMPLES = 256;

    std::size_t count() const { return blocks_.size(); }

    // Packs BLOCK_SAMPLES samples as the next block; times only when
    // `percents` is empty (see pack_samples). Only when the packed block
    // takes at most `at_most` bytes: false when it was not added.
    bool add(std::span<const LocalTime> times, std::span<const double> percents,
             std::size_t at_most = SIZE_MAX);

    PackedSamples block(std::size_t b) const { return PackedSamples(blocks_[b]); }

    void clear();
    std::size_t memory_bytes() const;

private:
    struct Page {
        std::unique_ptr<std::uint8_t[], PackedPageDeleter> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    static Page new_page(std::size_t size);

    std::vector<Page> pages_;
    std::vector<const std::uint8_t*> blocks_;
    BitWriter scratch_;
};

} // namespace cellora
