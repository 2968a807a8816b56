#pragma once
// The in-memory history: times, percents and states of every sample, in order
// of arrival, without a length limit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis/logged_percents.h"
#include "analysis/packed_blocks.h"
#include "analysis/session_index.h"
#include "analysis/state_runs.h"
#include "core/local_time.h"
#include "core/sample_sink.h"

namespace cellora {

enum StateCode : std::uint8_t {
    STATE_CHARGING = 0,
    STATE_ON_BATTERY = 1,
    STATE_HIGH_DRAIN = 2,
    STATE_FULL = 3,
};

// A year of samples is some 19 million, so the series keeps them packed: the
// oldest LEADING_LIMIT samples plain (the charts read a short series in
// place), then full blocks packed exactly (see sample_codec.h), then the
// newest samples plain again, since every sampling run reads back the last
// minutes. States are kept as runs.
//
// The percents of a loaded log can be noise, which no exact packing shrinks
// below some 5 bytes a sample. So a block of loaded samples whose percents
// pack to more than a byte a sample leaves them in the log, which
// LoggedPercents reads back when asked (and tells when the log changed).
//
// Every change goes through append, set_state and clear, which keep the
// session index current; that is what lets the history sessions be cut
// without walking the whole series.
class SampleSeries final : public SampleSink {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // A sample in the packed part costs a decode of up to one block (256
    // samples); gather reads many at the price of one decode per block.
    LocalTime time(std::size_t i) const {
        if (i < LEADING_LIMIT) return head_times_[i];
        if (i >= tail_start()) return tail_times_[i - tail_start()];
        const std::size_t k = i - LEADING_LIMIT;
        return blocks_.block(k / BLOCK).time(k % BLOCK);
    }
    double percent(std::size_t i) const {
        if (i < LEADING_LIMIT) return head_percents_[i];
        if (i >= tail_start()) return tail_percents_[i - tail_start()];
        const std::size_t k = i - LEADING_LIMIT;
        return packed_percent(k / BLOCK, k % BLOCK);
    }
    StateCode state(std::size_t i) const { return static_cast<StateCode>(states_.at(i)); }

    // The oldest n samples (n <= LEADING_LIMIT and n <= size()) without
    // copying them.
    static constexpr std::size_t LEADING_LIMIT = 512;
    std::span<const LocalTime> leading_times(std::size_t n) const {
        return {head_times_.data(), n};
    }
    std::span<const double> leading_percents(std::size_t n) const {
        return {head_percents_.data(), n};
    }
    std::span<const StateCode> leading_states(std::size_t n) const {
        return {head_states_.data(), n};
    }

    // Samples first, first + step, first + 2 step, ... into the spans, as
    // many as the longest span holds; a column whose span is empty is not
    // read. Every index must lie below size().
    void gather(std::size_t first, std::size_t step, std::span<LocalTime> times,
                std::span<double> percents, std::span<StateCode> states) const;

    // Changes whenever the samples read so far may no longer be those
    // stored (at clear), and differs between series: what a reader keeps
    // (see StrideCache) holds while it stays the same.
    std::uint64_t generation() const { return generation_; }

    void append(LocalTime time, double percent, StateCode state);
    // The only change a stored sample ever sees: high-drain marking.
    void set_state(std::size_t i, StateCode state);
    void clear();

    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        append(time, percent, static_cast<StateCode>(state));
    }
    // The log loader's path: whole runs of evenly spaced samples in one state
    // reach the index as one step, and full blocks are packed straight from
    // the loader's rows.
    void append_samples(std::span<const LocalTime> times, std::span<const double> percents,
                        std::span<const std::uint8_t> states) override;

    // Keeps the log of a load into an empty series; its rows then stay there.
    bool keep_log(const std::shared_ptr<LogSource>& source) override;
    void append_logged_samples(std::span<const LocalTime> times, std::span<const double> percents,
                               std::span<const std::uint8_t> states,
                               LineOffsets line_offsets) override;
    // The log kept no longer gives the samples loaded from it: a percent read
    // from there came back NaN. Only clear() resets it. Reading the log back
    // is why a series, though read-only here, must not be read from two
    // threads.
    bool log_changed() const { return logged_.changed(); }

    const SessionIndex& session_index() const { return index_; }

    // The first sample, in order of arrival, whose time is at or after t;
    // size() when there is none. The clock may step back (a time change),
    // so times are not sorted; the running maximum of the times is, and the
    // first sample at or after t is exactly where that maximum first reaches
    // t. A search over the per-block maxima and a walk of one block.
    std::size_t first_index_at_or_after(LocalTime t) const;

    std::size_t memory_bytes() const;

private:
    static constexpr std::size_t BLOCK = PackedBlocks::BLOCK_SAMPLES;
    // The newest samples kept plain: the high-drain test reads back 600 s.
    static constexpr std::size_t TAIL_KEEP = 1024;
    static constexpr std::size_t MAX_BLOCK_BITS = 8;
    static_assert(LEADING_LIMIT % BLOCK == 0 && BLOCK == std::size_t{1} << MAX_BLOCK_BITS);
    // A block whose rows, with the damaged lines between them, take more of
    // the log than this is kept in memory: a read stays small.
    static constexpr std::size_t MAX_LOGGED_BLOCK_BYTES = std::size_t{64} << 10;
    // A block of loaded samples whose percents pack into this little is held
    // whole (a battery controller's steps, a full battery's 100.0): a read
    // from the log would save next to nothing.
    static constexpr std::size_t HELD_BLOCK_BYTES = BLOCK;
    static constexpr std::uint64_t NO_OFFSET = LoggedPercents::NO_ROW;

    std::size_t tail_start() const { return LEADING_LIMIT + blocks_.count() * BLOCK; }
    SamplePoint point(std::size_t i) const { return {time(i), percent(i)}; }
    SamplePoint back_point() const;
    // Keeps running_max_ current for times about to be appended.
    void note_times(std::span<const LocalTime> times);
    // Appends to the index, then stores.
    void add(std::span<const LocalTime> times, std::span<const double> percents,
             std::span<const std::uint8_t> states, LineOffsets offsets);
    // Stores samples whose index entries are made; `offsets` are their rows'
    // places in the kept log, or empty.
    void store(std::span<const LocalTime> times, std::span<const double> percents,
               std::span<const std::uint8_t> states, LineOffsets offsets);
    // Packs the next block; `first` and `next` are where its first row and
    // the row after it lie in the log, or NO_OFFSET.
    void seal(std::span<const LocalTime> times, std::span<const double> percents,
              std::uint64_t first, std::uint64_t next);
    double packed_percent(std::size_t block, std::size_t at) const;
    void unpack_block(std::size_t block, std::span<LocalTime> times,
                      std::span<double> percents) const;

    std::size_t size_ = 0;
    std::vector<LocalTime> head_times_;
    std::vector<double> head_percents_;
    std::vector<StateCode> head_states_;
    PackedBlocks blocks_;
    std::vector<LocalTime> tail_times_;
    std::vector<double> tail_percents_;
    StateRuns states_;
    SessionIndex index_;
    // running_max_[b]: the latest time among the samples of blocks 0..b, a
    // block being 2^MAX_BLOCK_BITS samples.
    std::vector<std::int64_t> running_max_;

    // The percents of sealed loaded blocks that stayed in the log, and where
    // the rows of the plain newest samples lie there.
    LoggedPercents logged_;
    // Unique across the program's series, so a reader never takes one
    // series' samples for another's.
    static std::uint64_t next_generation();
    std::uint64_t generation_ = next_generation();
};

} // namespace cellora
