#include "core/log_loader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/log_rows.h"
#include "core/log_source.h"
#include "core/swar.h"

namespace cellora {

namespace {

// What the loader reads, and one helper thread parses, at a time.
constexpr std::size_t PARSE_CHUNK = std::size_t{4} << 20;

// Just past the last line break in [p, end), or `p` when there is none.
// Eight bytes at a time: a damaged stretch may hold no break for megabytes.
const char* after_last_line_break(const char* p, const char* end) {
    const char* q = end;
    while (q - p >= 8) {
        const std::uint64_t v = swar::load_word(q - 8);
        if (swar::has_byte(v, '\n') || swar::has_byte(v, '\r')) break;
        q -= 8;
    }
    for (; q > p; --q)
        if (is_line_break(q[-1])) return q;
    return p;
}

// Parses a log chunk by chunk. A year of log is some 18 million rows, read at
// every window start, so two helper threads parse the chunks while the
// calling thread reads the file and hands the samples to the sink in file
// order. The chunks' buffers are reused, so the load allocates nothing per
// chunk once running.
class ChunkLoader {
public:
    struct Slot {
        std::vector<char> text; // the file's bytes, when the loader reads a file
        std::string_view lines;
        std::uint64_t file_offset = 0; // where `lines` begin in the file
        ParsedRows rows;
        enum class State { Free, Queued, Done } state = State::Free;
    };

    ChunkLoader(SampleSink& sink, const LogColumns& columns, bool shortcuts,
                bool with_offsets = false)
        : sink_(sink), columns_(columns), shortcuts_(shortcuts), with_offsets_(with_offsets) {}
    ~ChunkLoader() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }
    ChunkLoader(const ChunkLoader&) = delete;
    ChunkLoader& operator=(const ChunkLoader&) = delete;

    // The slot the next chunk goes into, free once its earlier chunk is handed over.
    Slot& next_slot() {
        Slot& slot = slots_[submitted_ % SLOTS];
        while (slot.state != Slot::State::Free) drain_one();
        return slot;
    }

    // Queues the slot returned by next_slot(), its lines set. The
    // helper threads start with the second chunk: a short log is parsed on
    // the calling thread alone.
    void submit() {
        {
            std::lock_guard lock(mutex_);
            slots_[submitted_ % SLOTS].state = Slot::State::Queued;
            queue_.push_back(submitted_ % SLOTS);
        }
        ++submitted_;
        if (submitted_ >= 2 && workers_.empty())
            for (int i = 0; i < WORKERS; ++i) workers_.emplace_back([this] { work(); });
        changed_.notify_all();
    }

    std::size_t finish() {
        while (drained_ < submitted_) drain_one();
        return count_;
    }

private:
    static constexpr std::size_t SLOTS = 4;
    static constexpr int WORKERS = 2;

    void work() {
        while (true) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;
                index = queue_.front();
                queue_.pop_front();
            }
            parse_slot(slots_[index]);
        }
    }

    void parse_slot(Slot& slot) {
        slot.rows.clear();
        LogRowParser parser(columns_, slot.rows, shortcuts_);
        if (with_offsets_)
            parser.parse_lines(slot.lines, slot.file_offset);
        else
            parser.parse_lines(slot.lines);
        {
            std::lock_guard lock(mutex_);
            slot.state = Slot::State::Done;
        }
        changed_.notify_all();
    }

    void drain_one() {
        Slot& slot = slots_[drained_ % SLOTS];
        if (workers_.empty()) { // the only chunk, still queued
            queue_.clear();
            parse_slot(slot);
        }
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return slot.state == Slot::State::Done; });
        }
        const ParsedRows& rows = slot.rows;
        if (with_offsets_)
            sink_.append_logged_samples(rows.times, rows.percents, rows.states,
                                        {rows.offsets_base, rows.offsets});
        else
            sink_.append_samples(rows.times, rows.percents, rows.states);
        count_ += rows.times.size();
        slot.state = Slot::State::Free;
        ++drained_;
    }

    SampleSink& sink_;
    const LogColumns columns_;
    const bool shortcuts_;
    const bool with_offsets_;
    std::array<Slot, SLOTS> slots_;
    std::size_t submitted_ = 0, drained_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> queue_;
    std::vector<std::thread> workers_;
    bool closing_ = false;
    std::size_t count_ = 0;
};

std::size_t load_bytes(std::string_view bytes, SampleSink& sink, bool shortcuts) {
    const char* const end = bytes.data() + bytes.size();
    const char* const header_end = find_line_break(bytes.data(), end);
    const LogColumns columns = read_header(
        std::string_view(bytes.data(), static_cast<std::size_t>(header_end - bytes.data())));
    if (!columns.loads_rows()) return 0;
    ChunkLoader loader(sink, columns, shortcuts);
    const char* p = header_end == end ? end : header_end + 1;
    while (p < end) {
        // Chunks end just past a line break.
        const char* stop = end;
        if (static_cast<std::size_t>(end - p) > PARSE_CHUNK) {
            stop = find_line_break(p + PARSE_CHUNK, end);
            if (stop != end) ++stop;
        }
        ChunkLoader::Slot& slot = loader.next_slot();
        slot.lines = std::string_view(p, static_cast<std::size_t>(stop - p));
        loader.submit();
        p = stop;
    }
    return loader.finish();
}

} // namespace

std::size_t load_history_from_bytes(std::string_view bytes, SampleSink& sink) {
    return load_bytes(bytes, sink, true);
}

std::size_t load_history_from_bytes_general(std::string_view bytes, SampleSink& sink) {
    return load_bytes(bytes, sink, false);
}

std::size_t load_history_from_csv(const std::filesystem::path& path, SampleSink& sink) {
    std::unique_ptr<platform::ReadAtFile> file = platform::open_read_at_file(path);
    if (!file) return 0;
    // The header is the first line; one that does not end within the longest
    // line read names no column, and then no row can load.
    std::vector<char> carry(LINE_LIMIT + 1); // the start of a line that the last read cut
    const auto first = file->read_at(0, carry);
    carry.resize(first.value_or(0));
    bool at_end = carry.size() <= LINE_LIMIT;
    const char* const header_end = find_line_break(carry.data(), carry.data() + carry.size());
    if (header_end == carry.data() + carry.size() && !at_end) return 0;
    const LogColumns columns = read_header(
        std::string_view(carry.data(), static_cast<std::size_t>(header_end - carry.data())));
    if (!columns.loads_rows()) return 0;
    const auto header_bytes =
        std::min(header_end + 1 - carry.data(), static_cast<std::ptrdiff_t>(carry.size()));
    carry.erase(carry.begin(), carry.begin() + header_bytes);
    std::uint64_t carry_offset = static_cast<std::uint64_t>(header_bytes); // where carry begins
    std::uint64_t read_offset = carry_offset + carry.size();               // the next read's

    // The same open file is read again for the rows' percents later, so
    // the bytes read again are those of this very load, wherever the
    // file's name points by then.
    const auto source = std::make_shared<LogSource>(std::move(file), columns);
    const bool with_offsets = sink.keep_log(source);
    ChunkLoader loader(sink, columns, true, with_offsets);
    // Inside a line too long to read: everything up to its end is dropped,
    // and never held in memory.
    bool skipping = false;
    while (!at_end || !carry.empty()) {
        ChunkLoader::Slot& slot = loader.next_slot();
        std::vector<char>& text = slot.text;
        text.resize(carry.size() + PARSE_CHUNK);
        std::copy(carry.begin(), carry.end(), text.begin());
        std::size_t got = 0;
        if (!at_end) {
            // A failed read ends the load with what was read before it.
            got =
                source->read_bytes(read_offset, std::span(text).subspan(carry.size(), PARSE_CHUNK))
                    .value_or(0);
            read_offset += got;
            at_end = got < PARSE_CHUNK;
        }
        const std::uint64_t text_offset = carry_offset;
        const char* p = text.data();
        const char* const end = p + carry.size() + got;
        carry.clear();
        if (skipping) {
            p = find_line_break(p, end);
            if (p == end) {
                carry_offset = read_offset;
                continue;
            }
            skipping = false;
            ++p;
        }
        const char* const ready = at_end ? end : after_last_line_break(p, end);
        if (ready > p) {
            slot.lines = std::string_view(p, static_cast<std::size_t>(ready - p));
            slot.file_offset = text_offset + static_cast<std::uint64_t>(p - text.data());
            loader.submit();
        }
        if (static_cast<std::size_t>(end - ready) > LINE_LIMIT) {
            skipping = true;
            carry_offset = read_offset;
        } else {
            carry.assign(ready, end);
            carry_offset = text_offset + static_cast<std::uint64_t>(ready - text.data());
        }
    }
    return loader.finish();
}

} // namespace cellora
