#pragma once
// The percents of loaded samples that the series leaves in the log file: where
// the rows of each such block lie, a fingerprint of their percents, and the
// last few blocks read back, decoded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "analysis/packed_blocks.h"
#include "core/log_rows.h"
#include "core/log_source.h"
#include "core/sample_sink.h"

namespace cellora {

// The log stays open from the load on. Should its bytes no longer give the
// very samples loaded (another program rewrote the log in place), the
// percents read are NaN and changed() tells the owner to load the log again.
class LoggedPercents {
public:
    static constexpr std::size_t BLOCK = PackedBlocks::BLOCK_SAMPLES;
    static constexpr std::uint64_t NO_ROW = std::numeric_limits<std::uint64_t>::max();

    // Keeps the log the samples are about to be loaded from, in place of one
    // that gave none; false once rows of the kept one are held.
    bool keep(const std::shared_ptr<LogSource>& source);
    bool kept() const { return source_ != nullptr; }

    // Where the rows of the samples not yet in a block lie, oldest first:
    // NO_ROW for a sample that has none (a live one).
    std::uint64_t tail_row(std::size_t i) const { return tail_rows_[i]; }
    // The oldest `sealed` leave (their block is made), `count` newer ones
    // arrive, at `rows` or at none when `rows` is empty. Nothing without a log.
    void move_tail(std::size_t sealed, LineOffsets rows, std::size_t count);
    void reserve_tail(std::size_t count);

    // Block `block` of the series, of BLOCK samples, leaves its `percents` in
    // the log's bytes [first, next), which the series keeps short. Blocks are
    // added in order.
    void add(std::size_t block, std::uint64_t first, std::uint64_t next,
             std::span<const double> percents);
    bool holds(std::size_t block) const {
        return block < logged_at_.size() && logged_at_[block] != 0;
    }
    // The BLOCK percents of a block that holds() tells is here, read back
    // unless decoded already; `blocks` gives its times to check the rows by.
    // NaN when the log no longer gives them.
    const double* percents(std::size_t block, const PackedBlocks& blocks) const;

    // A read found the log changed; only clear() resets it.
    bool changed() const { return changed_; }

    void clear();
    std::size_t memory_bytes() const;

private:
    // Decoded blocks, the least recently used replaced: the charts' reads
    // come in runs within a block.
    static constexpr std::size_t DECODED_BLOCKS = 8;

    struct Rows {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        std::uint64_t fingerprint = 0;
    };
    struct Decoded {
        struct Entry {
            std::size_t block = std::numeric_limits<std::size_t>::max();
            std::uint64_t used = 0;
            std::array<double, BLOCK> percents{};
        };
        std::array<Entry, DECODED_BLOCKS> entries;
        std::uint64_t clock = 0;
        ParsedRows rows;
    };

    bool read(std::size_t block, const PackedBlocks& blocks, Decoded& decoded,
              std::span<double> out) const;

    std::shared_ptr<LogSource> source_;
    std::vector<std::uint64_t> tail_rows_;
    std::vector<Rows> rows_;
    // By block, up to the last one in the log: 0 for a block held in memory,
    // else 1 + its place in rows_.
    std::vector<std::uint32_t> logged_at_;
    // A cache behind the series' const reads, made at the first read.
    mutable std::unique_ptr<Decoded> decoded_;
    // Set by a read, which the series' readers make through a const series.
    mutable bool changed_ = false;
};

} // namespace cellora
