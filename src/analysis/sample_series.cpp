/*
 * Keeps every sample in one of three places by index: the first LEADING_LIMIT plain in the head
 * vectors, then whole 256-sample blocks in blocks_, then the newest plain in the tail vectors, so
 * tail_start() moves up by 256 with each sealed block. Every append path reports the new samples
 * to the session index and to running_max_ before store runs, because both number the samples from
 * the old size_ and the index needs back_point() from before the append. store fills the head,
 * then seals blocks from the front of tail plus incoming samples while at least TAIL_KEEP stay
 * plain. seal either packs a block's percents or leaves them in the kept log, and the readers
 * below pick the matching source for each block.
 */
#include "analysis/sample_series.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

namespace cellora {

std::uint64_t SampleSeries::next_generation() {
    // Shared by every series and atomic, so series built on different threads still get distinct
    // numbers; the pre-increment makes the first one 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void SampleSeries::append(LocalTime time, double percent, StateCode state) {
    const std::uint8_t code = state;
    // The very first sample has no predecessor to pair with, so the index only hears of the second
    // sample onward.
    if (size_ > 0)
        index_.on_append(size_, {back_point(), {time, percent}}, state != states_.at(size_ - 1));
    note_times(std::span(&time, 1));
    store(std::span(&time, 1), std::span(&percent, 1), std::span(&code, 1), {});
}

void SampleSeries::append_samples(std::span<const LocalTime> times,
                                  std::span<const double> percents,
                                  std::span<const std::uint8_t> states) {
    add(times, percents, states, {});
}

bool SampleSeries::keep_log(const std::shared_ptr<LogSource>& source) {
    // Short-circuits: a series that already holds samples never passes the source to logged_ and
    // reports false.
    return empty() && logged_.keep(source);
}

void SampleSeries::append_logged_samples(std::span<const LocalTime> times,
                                         std::span<const double> percents,
                                         std::span<const std::uint8_t> states,
                                         LineOffsets line_offsets) {
    // Without a kept log the row offsets are dropped, so every block these samples fill is packed
    // in memory.
    add(times, percents, states, logged_.kept() ? line_offsets : LineOffsets{});
}

void SampleSeries::add(std::span<const LocalTime> times, std::span<const double> percents,
                       std::span<const std::uint8_t> states, LineOffsets offsets) {
    const std::size_t n = times.size();
    if (n == 0) return;
    // The index first, against the samples as they will stand.
    std::size_t i = 0;
    // Example: into an empty series, times 0, 1, 2, 3 and 10 s in one state give one run of three
    // 1 s steps (samples 1 to 3); sample 4 then starts its own step of 7 s, or is reported alone
    // if 7 s exceeds WIDE_SPACING_US.
    if (size_ == 0) ++i; // the very first sample parts nothing
    while (i < n) {
        const SamplePoint before =
            i == 0 ? back_point() : SamplePoint{times[i - 1], percents[i - 1]};
        // i is 0 only when size_ > 0, so at(size_ - 1) is always a stored sample.
        const std::uint8_t before_state = i == 0 ? states_.at(size_ - 1) : states[i - 1];
        const std::int64_t spacing = times[i].us - before.time.us;
        if (states[i] != before_state || spacing > SessionIndex::WIDE_SPACING_US) {
            index_.on_append(size_ + i, {before, {times[i], percents[i]}},
                             states[i] != before_state);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && times[j].us - times[j - 1].us == spacing && states[j] == states[i]) ++j;
        index_.on_append_run(spacing, j - i);
        i = j;
    }
    note_times(times);
    store(times, percents, states, offsets);
}

void SampleSeries::store(std::span<const LocalTime> times, std::span<const double> percents,
                         std::span<const std::uint8_t> states, LineOffsets offsets) {
    // Run-length: states 1, 1, 2 become push_back(1, 2) and push_back(2, 1).
    for (std::size_t i = 0; i < states.size();) {
        std::size_t j = i + 1;
        while (j < states.size() && states[j] == states[i]) ++j;
        states_.push_back(states[i], j - i);
        i = j;
    }
    if (size_ < LEADING_LIMIT) {
        if (head_times_.empty()) {
            head_times_.reserve(LEADING_LIMIT);
            head_percents_.reserve(LEADING_LIMIT);
            head_states_.reserve(LEADING_LIMIT);
        }
        // Example: size_ 500 and 20 new samples put 12 in the head and leave 8 for the tail;
        // offsets are cut by the same k so they stay aligned with times.
        const std::size_t k = std::min(times.size(), LEADING_LIMIT - size_);
        head_times_.insert(head_times_.end(), times.begin(), times.begin() + k);
        head_percents_.insert(head_percents_.end(), percents.begin(), percents.begin() + k);
        for (std::size_t i = 0; i < k; ++i)
            head_states_.push_back(static_cast<StateCode>(states[i]));
        size_ += k;
        times = times.subspan(k);
        percents = percents.subspan(k);
        if (!offsets.empty()) offsets = offsets.subspan(k);
    }
    if (times.empty()) return;
    // size_ counts the samples before any are sealed; tail_start() follows from blocks_.count(),
    // not from size_.
    size_ += times.size();

    // Pack whole blocks from the front of tail + times while TAIL_KEEP
    // samples or more stay plain; blocks that lie wholly in `times` are
    // packed from there without a copy.
    const std::size_t plain = tail_times_.size();
    const std::size_t total = plain + times.size();
    // Example: 1100 plain plus 300 new is 1400, at least 1024 + 256, so (1400 - 1024) / 256 = 1
    // block is sealed and 1144 samples stay plain.
    const std::size_t sealed = total >= TAIL_KEEP + BLOCK ? (total - TAIL_KEEP) / BLOCK : 0;
    // Rows of old tail samples come from logged_, those of new samples from offsets; either is
    // NO_OFFSET when no log is kept.
    const auto offset_at = [&](std::size_t x) {
        if (!logged_.kept()) return NO_OFFSET;
        if (x < plain) return logged_.tail_row(x);
        return offsets.empty() ? NO_OFFSET : offsets[x - plain];
    };
    for (std::size_t b = 0; b < sealed; ++b) {
        const std::size_t from = b * BLOCK;
        // TAIL_KEEP samples stay after a sealed block, so the row after it is known.
        const std::uint64_t first = offset_at(from), next = offset_at(from + BLOCK);
        // Only one block can straddle the old tail and the new samples; that one alone is copied
        // into the stack arrays below.
        if (from + BLOCK <= plain) {
            seal(std::span(tail_times_).subspan(from, BLOCK),
                 std::span(tail_percents_).subspan(from, BLOCK), first, next);
        } else if (from >= plain) {
            seal(times.subspan(from - plain, BLOCK), percents.subspan(from - plain, BLOCK), first,
                 next);
        } else {
            std::array<LocalTime, BLOCK> block_times;
            std::array<double, BLOCK> block_percents;
            const auto old = static_cast<std::ptrdiff_t>(plain - from);
            std::copy(tail_times_.begin() + static_cast<std::ptrdiff_t>(from), tail_times_.end(),
                      block_times.begin());
            std::copy(tail_percents_.begin() + static_cast<std::ptrdiff_t>(from),
                      tail_percents_.end(), block_percents.begin());
            std::copy_n(times.begin(), BLOCK - (plain - from), block_times.begin() + old);
            std::copy_n(percents.begin(), BLOCK - (plain - from), block_percents.begin() + old);
            seal(block_times, block_percents, first, next);
        }
    }
    const std::size_t cut = sealed * BLOCK;
    // Reserved once: after sealing, fewer than TAIL_KEEP + BLOCK samples remain, so later appends
    // seldom reallocate.
    if (tail_times_.capacity() < TAIL_KEEP + BLOCK) {
        tail_times_.reserve(TAIL_KEEP + BLOCK);
        tail_percents_.reserve(TAIL_KEEP + BLOCK);
        logged_.reserve_tail(TAIL_KEEP + BLOCK);
    }
    // The cut takes from_old samples off the old tail and skips the rest of it in the new samples;
    // move_tail applies the same cut to the kept row offsets.
    const std::size_t from_old = std::min(cut, plain);
    const std::size_t skip = cut - from_old;
    tail_times_.erase(tail_times_.begin(),
                      tail_times_.begin() + static_cast<std::ptrdiff_t>(from_old));
    tail_percents_.erase(tail_percents_.begin(),
                         tail_percents_.begin() + static_cast<std::ptrdiff_t>(from_old));
    tail_times_.insert(tail_times_.end(), times.begin() + static_cast<std::ptrdiff_t>(skip),
                       times.end());
    tail_percents_.insert(tail_percents_.end(),
                          percents.begin() + static_cast<std::ptrdiff_t>(skip), percents.end());
    logged_.move_tail(from_old, offsets.empty() ? offsets : offsets.subspan(skip),
                      times.size() - skip);
}

void SampleSeries::seal(std::span<const LocalTime> times, std::span<const double> percents,
                        std::uint64_t first, std::uint64_t next) {
    // Both rows must be known and ascending, and the block must span at most 64 KiB of log, for
    // its percents to be left there.
    const bool in_log = first != NO_OFFSET && next != NO_OFFSET && next > first &&
                        next - first <= MAX_LOGGED_BLOCK_BYTES;
    // A percent that changes with nearly every sample is a fresh reading's
    // noise, which never packs small: not worth the try.
    std::size_t changes = 0;
    // Bit patterns are compared, so 0.0 against -0.0, or two different NaNs, count as changes.
    if (in_log)
        for (std::size_t i = 1; i < percents.size(); ++i)
            changes += std::bit_cast<std::uint64_t>(percents[i]) !=
                       std::bit_cast<std::uint64_t>(percents[i - 1]);
    if (!in_log) {
        blocks_.add(times, percents);
    } else if (changes > BLOCK / 2 || !blocks_.add(times, percents, HELD_BLOCK_BYTES)) {
        blocks_.add(times, {});
        logged_.add(blocks_.count() - 1, first, next, percents);
    }
}

void SampleSeries::set_state(std::size_t i, StateCode state) {
    // An unchanged state leaves the index untouched.
    if (states_.at(i) == state) return;
    states_.set(i, state);
    if (i < LEADING_LIMIT) head_states_[i] = state;
    // Both pairs touching i may gain or lose a state break, so each is recomputed from the states
    // as they stand after the set.
    if (i > 0) index_.set_state_break(i, states_.at(i - 1) != state, {point(i - 1), point(i)});
    if (i + 1 < size_)
        index_.set_state_break(i + 1, states_.at(i + 1) != state, {point(i), point(i + 1)});
}

void SampleSeries::clear() {
    size_ = 0;
    head_times_ = {};
    head_percents_ = {};
    head_states_ = {};
    blocks_.clear();
    tail_times_ = {};
    tail_percents_ = {};
    states_.clear();
    index_.clear();
    running_max_ = {};
    logged_.clear();
    // A fresh generation tells readers that anything they kept from this series no longer holds.
    generation_ = next_generation();
}

double SampleSeries::packed_percent(std::size_t block, std::size_t at) const {
    // A block whose percents stayed in the log is read from there; its packed form holds times
    // only.
    if (logged_.holds(block)) return logged_.percents(block, blocks_)[at];
    return blocks_.block(block).percent(at);
}

void SampleSeries::unpack_block(std::size_t block, std::span<LocalTime> times,
                                std::span<double> percents) const {
    if (logged_.holds(block)) {
        // Times still come from the packed block; percents are copied from the log's values for
        // the block.
        blocks_.block(block).unpack(times, {});
        if (!percents.empty())
            std::copy_n(logged_.percents(block, blocks_), percents.size(), percents.begin());
        return;
    }
    blocks_.block(block).unpack(times, percents);
}

SamplePoint SampleSeries::back_point() const {
    // While size_ <= LEADING_LIMIT the tail is empty, because the head fills first; size_ must be
    // above 0.
    if (size_ <= LEADING_LIMIT) return {head_times_.back(), head_percents_.back()};
    return {tail_times_.back(), tail_percents_.back()};
}

void SampleSeries::gather(std::size_t first, std::size_t step, std::span<LocalTime> times,
                          std::span<double> percents, std::span<StateCode> states) const {
    const std::size_t n = std::max({times.size(), percents.size(), states.size()});
    if (n == 0) return;
    // With several wanted samples in a block, the block is unpacked once.
    const bool unpack = step < BLOCK;
    std::array<LocalTime, BLOCK> block_times;
    std::array<double, BLOCK> block_percents;
    const std::span<LocalTime> unpacked_times =
        times.empty() ? std::span<LocalTime>{} : std::span<LocalTime>(block_times);
    const std::span<double> unpacked_percents =
        percents.empty() ? std::span<double>{} : std::span<double>(block_percents);
    // blocks_.count() is no block's number, so the first packed sample always triggers an unpack.
    std::size_t unpacked = blocks_.count();

    const auto& runs = states_.runs();
    std::size_t run = states_.run_of(first);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = first + k * step;
        if (!states.empty()) {
            // Run lookup moves forward only when i passes the next run's start, so a walk in order
            // searches just the runs it crosses.
            if (run + 1 < runs.size() && runs[run + 1].start <= i) {
                const auto after = std::upper_bound(
                    runs.begin() + static_cast<std::ptrdiff_t>(run) + 1, runs.end(), i,
                    [](std::size_t v, const StateRuns::Run& r) { return v < r.start; });
                run = static_cast<std::size_t>(after - runs.begin()) - 1;
            }
            states[k] = static_cast<StateCode>(runs[run].state);
        }
        if (i < LEADING_LIMIT || i >= tail_start()) {
            if (!times.empty()) times[k] = time(i);
            if (!percents.empty()) percents[k] = percent(i);
            continue;
        }
        const std::size_t b = (i - LEADING_LIMIT) / BLOCK;
        const std::size_t at = (i - LEADING_LIMIT) % BLOCK;
        if (!unpack) {
            if (!times.empty()) times[k] = blocks_.block(b).time(at);
            if (!percents.empty()) percents[k] = packed_percent(b, at);
            continue;
        }
        if (unpacked != b) {
            unpack_block(b, unpacked_times, unpacked_percents);
            unpacked = b;
        }
        if (!times.empty()) times[k] = block_times[at];
        if (!percents.empty()) percents[k] = block_percents[at];
    }
}

void SampleSeries::note_times(std::span<const LocalTime> times) {
    std::size_t index = size_;
    for (const LocalTime t : times) {
        // Groups of 256 are counted from index 0, the head included: indices 0 to 255 are group 0
        // and 256 opens group 1.
        const std::size_t block = index >> MAX_BLOCK_BITS;
        if (block == running_max_.size())
            running_max_.push_back(running_max_.empty() ? t.us
                                                        : std::max(running_max_.back(), t.us));
        else
            running_max_.back() = std::max(running_max_.back(), t.us);
        ++index;
    }
}

std::size_t SampleSeries::first_index_at_or_after(LocalTime t) const {
    // Every group before this one has its maximum below t, so the first sample at or after t lies
    // in this group.
    const auto block = std::lower_bound(running_max_.begin(), running_max_.end(), t.us);
    if (block == running_max_.end()) return size();
    const std::size_t begin = static_cast<std::size_t>(block - running_max_.begin())
                              << MAX_BLOCK_BITS;
    // The last group may be partial: with size() 300 and group 1, count is 44.
    const std::size_t count = std::min(size(), begin + BLOCK) - begin;
    std::array<LocalTime, BLOCK> times;
    gather(begin, 1, std::span(times.data(), count), {}, {});
    for (std::size_t k = 0; k < count; ++k)
        if (times[k].us >= t.us) return begin + k;
    return size(); // not reached: the block's maximum is at or after t
}

std::size_t SampleSeries::memory_bytes() const {
    // Capacities, not sizes, so reserved but unused room is counted too.
    return head_times_.capacity() * sizeof(LocalTime) + head_percents_.capacity() * sizeof(double) +
           head_states_.capacity() * sizeof(StateCode) + blocks_.memory_bytes() +
           tail_times_.capacity() * sizeof(LocalTime) + tail_percents_.capacity() * sizeof(double) +
           states_.memory_bytes() + index_.memory_bytes() +
           running_max_.capacity() * sizeof(std::int64_t) + logged_.memory_bytes();
}

} // namespace cellora
