#pragma once
// The in-memory history: times, percents and states of every sample, in order
// of arrival, without a length limit.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "analysis/session_index.h"
#include "core/local_time.h"
#include "core/sample_sink.h"

namespace cellora {

enum StateCode : std::uint8_t {
    STATE_CHARGING = 0,
    STATE_ON_BATTERY = 1,
    STATE_HIGH_DRAIN = 2,
    STATE_FULL = 3,
};

// A column stored in fixed-size chunks: a year of samples (about 18.7 million)
// grows without ever copying what is already there, and without the doubling
// reserve of a vector, so memory stays at the payload plus one partly filled
// chunk.
inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// Asks the system to back [data, data + bytes) with huge pages where it can;
// a hint, ignored where it is not supported.
void prefer_huge_pages(void* data, std::size_t bytes);

template <typename T> class ChunkedColumn {
public:
    // 262,144 samples a chunk (three days at one a second): a chunk of
    // times or percents is 2 MiB, the size of a huge page.
    static constexpr std::size_t CHUNK_BITS = 18;
    static constexpr std::size_t CHUNK_SIZE = std::size_t{1} << CHUNK_BITS;
    static constexpr std::size_t CHUNK_MASK = CHUNK_SIZE - 1;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T operator[](std::size_t i) const { return chunks_[i >> CHUNK_BITS][i & CHUNK_MASK]; }
    T& operator[](std::size_t i) { return chunks_[i >> CHUNK_BITS][i & CHUNK_MASK]; }
    T back() const { return (*this)[size_ - 1]; }

    // The first n values as one contiguous block; n may not exceed the
    // size or CHUNK_SIZE.
    std::span<const T> leading(std::size_t n) const {
        if (n == 0) return {};
        return {chunks_.front().get(), n};
    }

    template <typename U> void append(std::span<const U> values) {
        while (!values.empty()) {
            if ((size_ >> CHUNK_BITS) == chunks_.size())
                chunks_.push_back(new_chunk(chunks_.size()));
            const std::size_t offset = size_ & CHUNK_MASK;
            const std::size_t n = std::min(values.size(), CHUNK_SIZE - offset);
            std::transform(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n),
                           chunks_[size_ >> CHUNK_BITS].get() + offset,
                           [](U v) { return static_cast<T>(v); });
            size_ += n;
            values = values.subspan(n);
        }
    }

    void push_back(T value) {
        if ((size_ & CHUNK_MASK) == 0 && (size_ >> CHUNK_BITS) == chunks_.size())
            chunks_.push_back(new_chunk(chunks_.size()));
        chunks_[size_ >> CHUNK_BITS][size_ & CHUNK_MASK] = value;
        ++size_;
    }

    void clear() {
        chunks_.clear();
        size_ = 0;
    }

    std::size_t memory_bytes() const {
        return chunks_.size() * CHUNK_SIZE * sizeof(T) + chunks_.capacity() * sizeof(Chunk);
    }

private:
    // Raw storage: even `new T[n]()` without the parentheses would run the
    // default member initialisers (LocalTime's zero), writing every new page
    // once before the samples are written into it. Values are plain and
    // trivially copyable, so they live in the storage as soon as they are
    // written there.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr std::size_t CHUNK_BYTES = CHUNK_SIZE * sizeof(T);
    // Aligned to its own size up to 2 MiB, so that a chunk of that size can
    // be backed by one huge page.
    static constexpr std::align_val_t CHUNK_ALIGN{
        std::min<std::size_t>(CHUNK_BYTES, HUGE_PAGE_BYTES)};
    struct FreeChunk {
        void operator()(T* chunk) const { ::operator delete(chunk, CHUNK_ALIGN); }
    };
    using Chunk = std::unique_ptr<T[], FreeChunk>;
    static Chunk new_chunk(std::size_t index) {
        Chunk chunk(static_cast<T*>(::operator new(CHUNK_BYTES, CHUNK_ALIGN)));
        // The first chunk keeps small pages: a short series stays small.
        // Past it the series is long (a log of days), and every 4 KiB page
        // of it would cost a page fault when first written.
        if (index > 0) prefer_huge_pages(chunk.get(), CHUNK_BYTES);
        return chunk;
    }

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

// Every change goes through append, set_state and clear, which keep the
// session index current; that is what lets the history sessions be cut
// without walking the whole series.
class SampleSeries final : public SampleSink {
public:
    std::size_t size() const { return times_.size(); }
    bool empty() const { return times_.empty(); }

    LocalTime time(std::size_t i) const { return times_[i]; }
    double percent(std::size_t i) const { return percents_[i]; }
    StateCode state(std::size_t i) const { return states_[i]; }

    // The oldest n samples (n <= LEADING_LIMIT) without copying them.
    static constexpr std::size_t LEADING_LIMIT = ChunkedColumn<LocalTime>::CHUNK_SIZE;
    std::span<const LocalTime> leading_times(std::size_t n) const { return times_.leading(n); }
    std::span<const double> leading_percents(std::size_t n) const { return percents_.leading(n); }
    std::span<const StateCode> leading_states(std::size_t n) const { return states_.leading(n); }

    void append(LocalTime time, double percent, StateCode state) {
        if (!times_.empty())
            index_.on_append(times_.size(), time.us - times_.back().us, state != states_.back());
        note_times(std::span<const LocalTime>(&time, 1));
        times_.push_back(time);
        percents_.push_back(percent);
        states_.push_back(state);
    }
    // The only change a stored sample ever sees: high-drain marking.
    void set_state(std::size_t i, StateCode state) {
        if (states_[i] == state) return;
        states_[i] = state;
        if (i > 0) index_.set_state_break(i, states_[i - 1] != state);
        if (i + 1 < states_.size()) index_.set_state_break(i + 1, states_[i + 1] != state);
    }
    void clear() {
        times_.clear();
        percents_.clear();
        states_.clear();
        index_.clear();
        running_max_.clear();
    }

    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        append(time, percent, static_cast<StateCode>(state));
    }
    // The log loader's path: whole runs of evenly spaced samples in one state
    // reach the index as one step.
    void append_samples(std::span<const LocalTime> times, std::span<const double> percents,
                        std::span<const std::uint8_t> states) override;

    const SessionIndex& session_index() const { return index_; }

    // The first sample, in order of arrival, whose time is at or after t;
    // size() when there is none. The clock may step back (a time change),
    // so times are not sorted; the running maximum of the times is, and the
    // first sample at or after t is exactly where that maximum first reaches
    // t. A search over the per-block maxima and a walk of one block.
    std::size_t first_index_at_or_after(LocalTime t) const;

    std::size_t memory_bytes() const {
        return times_.memory_bytes() + percents_.memory_bytes() + states_.memory_bytes() +
               index_.memory_bytes() + running_max_.capacity() * sizeof(std::int64_t);
    }

private:
    static constexpr std::size_t MAX_BLOCK_BITS = 12;
    // Keeps running_max_ current for times about to be appended.
    void note_times(std::span<const LocalTime> times);

    ChunkedColumn<LocalTime> times_;
    ChunkedColumn<double> percents_;
    ChunkedColumn<StateCode> states_;
    SessionIndex index_;
    // running_max_[b]: the latest time among the samples of blocks 0..b, a
    // block being 2^MAX_BLOCK_BITS samples.
    std::vector<std::int64_t> running_max_;
};

} // namespace cellora
