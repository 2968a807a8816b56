/*
 * Records, for each block of loaded samples whose percents stay in the log, where its rows lie and
 * a fingerprint of those percents, and reads blocks back on demand into a small
 * least-recently-used cache. keep() must succeed before any rows are recorded. move_tail follows
 * the rows of samples not yet sealed, and add records each sealed block in order. percents()
 * checks each read-back against the block's packed times and its fingerprint, and serves NaN with
 * changed() set when either check fails.
 */
#include "analysis/logged_percents.h"

#include <algorithm>
#include <bit>

namespace cellora {

namespace {

// Tells whether a block's percents read back from the log are those loaded:
// any change to a bit of any of them changes it (but for a chance of 2^-64).
std::uint64_t fingerprint(std::span<const double> percents) {
    std::uint64_t h = 0x243F6A8885A308D3ULL;
    for (const double v : percents) {
        h = (h ^ std::bit_cast<std::uint64_t>(v)) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    }
    return h;
}

} // namespace

// A source can be swapped only while no rows are recorded, since recorded offsets point into the
// kept source.
bool LoggedPercents::keep(const std::shared_ptr<LogSource>& source) {
    if (!source || !rows_.empty() || !tail_rows_.empty()) return false;
    source_ = source;
    return true;
}

void LoggedPercents::reserve_tail(std::size_t count) {
    if (source_) tail_rows_.reserve(count);
}

void LoggedPercents::move_tail(std::size_t sealed, LineOffsets rows, std::size_t count) {
    if (!source_) return;
    // Dropping sealed entries from the front keeps tail_row(0) on the oldest unsealed sample.
    tail_rows_.erase(tail_rows_.begin(), tail_rows_.begin() + static_cast<std::ptrdiff_t>(sealed));
    if (rows.empty())
        tail_rows_.resize(tail_rows_.size() + count, NO_ROW);
    else
        for (std::size_t i = 0; i < count; ++i) tail_rows_.push_back(rows[i]);
}

void LoggedPercents::add(std::size_t block, std::uint64_t first, std::uint64_t next,
                         std::span<const double> percents) {
    rows_.push_back({first, static_cast<std::uint32_t>(next - first), fingerprint(percents)});
    // Blocks skipped since the last add get 0, meaning held in memory. For example, adding block 5
    // after block 2 sets indices 3 and 4 to 0, then stores 1 + the block's place in rows_.
    logged_at_.resize(block, 0);
    logged_at_.push_back(static_cast<std::uint32_t>(rows_.size()));
}

const double* LoggedPercents::percents(std::size_t block, const PackedBlocks& blocks) const {
    if (!decoded_) decoded_ = std::make_unique<Decoded>();
    Decoded& decoded = *decoded_;
    ++decoded.clock;
    // A single scan finds a hit, or else the entry with the smallest use stamp, so entries never
    // used (stamp 0) are filled first.
    Decoded::Entry* oldest = &decoded.entries[0];
    for (Decoded::Entry& entry : decoded.entries) {
        if (entry.block == block) {
            entry.used = decoded.clock;
            return entry.percents.data();
        }
        if (entry.used < oldest->used) oldest = &entry;
    }
    oldest->block = block;
    oldest->used = decoded.clock;
    if (!read(block, blocks, decoded, oldest->percents)) {
        // Not a value that was never there: none, and the owner reloads.
        oldest->percents.fill(std::numeric_limits<double>::quiet_NaN());
        changed_ = true;
    }
    return oldest->percents.data();
}

bool LoggedPercents::read(std::size_t block, const PackedBlocks& blocks, Decoded& decoded,
                          std::span<double> out) const {
    // The stored value is 1 + the place in rows_. The caller must have checked holds().
    const Rows& where = rows_[logged_at_[block] - 1];
    ParsedRows& rows = decoded.rows;
    rows.clear();
    if (!source_->read_rows(where.offset, where.length, rows) || rows.times.size() != BLOCK)
        return false;
    std::array<LocalTime, BLOCK> times;
    blocks.block(block).unpack(times, {});
    // The rows must carry exactly the block's packed times before the fingerprint is compared.
    for (std::size_t k = 0; k < BLOCK; ++k)
        if (rows.times[k].us != times[k].us) return false;
    if (fingerprint(rows.percents) != where.fingerprint) return false;
    std::copy_n(rows.percents.begin(), BLOCK, out.begin());
    return true;
}

void LoggedPercents::clear() {
    source_.reset();
    tail_rows_ = {};
    rows_ = {};
    logged_at_ = {};
    decoded_.reset();
    changed_ = false;
}

std::size_t LoggedPercents::memory_bytes() const {
    return tail_rows_.capacity() * sizeof(std::uint64_t) + rows_.capacity() * sizeof(Rows) +
           logged_at_.capacity() * sizeof(std::uint32_t) +
           (decoded_ ? sizeof(Decoded) + decoded_->rows.times.capacity() * sizeof(LocalTime) +
                           decoded_->rows.percents.capacity() * sizeof(double) +
                           decoded_->rows.states.capacity() +
                           decoded_->rows.offsets.capacity() * sizeof(std::uint32_t)
                     : 0);
}

} // namespace cellora
