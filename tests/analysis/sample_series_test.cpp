#include "analysis/sample_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "analysis/high_drain.h"
#include "analysis/history_sessions.h"
#include "analysis/stride_cache.h"
#include "core/log_format.h"
#include "core/log_loader.h"
#include "support/temp_dir.h"

namespace cellora {
namespace {

// The log loader hands samples over in batches; the result must be the same
// series, and the same session index, as appending them one by one.
TEST(SampleSeries, BatchAppendsMatchSingleAppends) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<LocalTime> times;
        std::vector<double> percents;
        std::vector<std::uint8_t> states;
        LocalTime t = from_civil({2025, 6, 1, 8, 0, 0});
        std::uint8_t state = 1;
        const int n = 1 + static_cast<int>(random() % 3000);
        for (int i = 0; i < n; ++i) {
            const auto roll = random() % 1000;
            if (roll < 5) state ^= 1;          // plugged in or out
            std::int64_t step = US_PER_SECOND; // the usual second
            if (roll >= 5 && roll < 10)
                step = (301 + random() % 5000) * US_PER_SECOND; // sleep
            else if (roll < 15)
                step = -static_cast<std::int64_t>(random() % 100) * US_PER_SECOND;
            else if (roll < 40)
                step = static_cast<std::int64_t>(random() % 3'000'000); // jitter
            else if (roll < 45)
                step = 300 * US_PER_SECOND; // the widest non-gap
            t.us += step;
            times.push_back(t);
            percents.push_back(static_cast<double>(random() % 10000) / 100.0);
            states.push_back(state);
        }
        SampleSeries single, batched;
        for (int i = 0; i < n; ++i)
            single.append(times[i], percents[i], static_cast<StateCode>(states[i]));
        for (std::size_t at = 0; at < times.size();) {
            const std::size_t len = std::min<std::size_t>(times.size() - at, 1 + random() % 700);
            batched.append_samples(std::span(times).subspan(at, len),
                                   std::span(percents).subspan(at, len),
                                   std::span(states).subspan(at, len));
            at += len;
        }
        ASSERT_EQ(batched.size(), single.size());
        for (std::size_t i = 0; i < single.size(); ++i) {
            ASSERT_EQ(batched.time(i), single.time(i));
            ASSERT_EQ(batched.percent(i), single.percent(i));
            ASSERT_EQ(batched.state(i), single.state(i));
        }
        const SessionIndex& a = single.session_index();
        const SessionIndex& b = batched.session_index();
        EXPECT_EQ(a.gap_threshold(), b.gap_threshold()) << round;
        EXPECT_TRUE(std::ranges::equal(a.state_breaks(), b.state_breaks())) << round;
        ASSERT_EQ(a.wide_spacings().size(), b.wide_spacings().size()) << round;
        for (std::size_t i = 0; i < a.wide_spacings().size(); ++i) {
            EXPECT_EQ(a.wide_spacings()[i].index, b.wide_spacings()[i].index);
            EXPECT_EQ(a.wide_spacings()[i].spacing_us, b.wide_spacings()[i].spacing_us);
        }
        EXPECT_EQ(get_history_sessions(batched), get_history_sessions_full_scan(single)) << round;
    }
}

// The first sample at or after a time, in order of arrival, against a plain
// walk: series that step back in time, repeat times and cross many blocks,
// filled one by one and in batches, probed at, between and beyond their times.
TEST(SampleSeries, FirstIndexAtOrAfterMatchesAWalk) {
    std::mt19937_64 random(11);
    EXPECT_EQ(SampleSeries{}.first_index_at_or_after(LocalTime{0}), 0u);
    for (int round = 0; round < 30; ++round) {
        std::vector<LocalTime> times;
        LocalTime t = from_civil({2025, 6, 1, 8, 0, 0});
        const int n = 1 + static_cast<int>(random() % 20000);
        for (int i = 0; i < n; ++i) {
            const auto roll = random() % 1000;
            if (roll < 3)
                t.us -= static_cast<std::int64_t>(random() % 7200) * US_PER_SECOND; // clock back
            else if (roll < 50)
                ; // the same time again
            else
                t.us += US_PER_SECOND;
            times.push_back(t);
        }
        SampleSeries single;
        SampleSeries batch;
        for (const LocalTime time : times) single.append(time, 50.0, STATE_ON_BATTERY);
        const std::vector<double> percents(times.size(), 50.0);
        const std::vector<std::uint8_t> states(times.size(), STATE_ON_BATTERY);
        batch.append_samples(times, percents, states);
        for (int probe = 0; probe < 200; ++probe) {
            LocalTime at = times[random() % times.size()];
            at.us += static_cast<std::int64_t>(random() % 3) - 1; // at, just before, just after
            if (probe == 0) at.us = times.front().us - 1;
            if (probe == 1) at.us = std::max_element(times.begin(), times.end())->us + 1;
            std::size_t expected = 0;
            while (expected < times.size() && times[expected].us < at.us) ++expected;
            ASSERT_EQ(single.first_index_at_or_after(at), expected) << "round " << round;
            ASSERT_EQ(batch.first_index_at_or_after(at), expected) << "round " << round;
        }
    }
}

// The packed series against plain columns that had the same appends, state
// changes and clears: every sample, strided reads (also those a chart keeps
// from run to run), the oldest samples in place, the first sample at or after
// a time, and the sessions.
struct PlainColumns {
    std::vector<LocalTime> times;
    std::vector<double> percents;
    std::vector<StateCode> states;

    void clear() { *this = {}; }
};

// Samples of every kind the series meets, switching kind every few hundred:
// a log's whole seconds with a fresh double each second, a battery
// controller's decimal percents held for seconds, readings of whole mWh over
// a full capacity, live times with microseconds, and the odd ones: the clock
// set back, equal times, far jumps, any double but NaN.
class SampleSource {
public:
    explicit SampleSource(std::uint64_t seed) : random_(seed) {}

    void next(LocalTime& time, double& percent, std::uint8_t& state) {
        if (left_-- == 0) {
            kind_ = static_cast<Kind>(random_() % 5);
            left_ = random_() % 700;
            state_ = static_cast<std::uint8_t>(random_() % 4);
        }
        const auto roll = random_() % 1000;
        if (roll < 3) state_ = static_cast<std::uint8_t>(random_() % 4);
        switch (kind_) {
        case Kind::log:
            t_.us = (t_.us / US_PER_SECOND + 1) * US_PER_SECOND;
            level_ += 0.0005 - 0.004 * unit();
            percent = level_;
            break;
        case Kind::controller:
            t_.us += US_PER_SECOND;
            if (roll < 100) thousandths_ += static_cast<std::int64_t>(random_() % 5) - 2;
            percent = static_cast<double>(thousandths_) / 1000.0;
            break;
        case Kind::reading:
            t_.us += US_PER_SECOND + static_cast<std::int64_t>(random_() % 20000);
            if (roll < 700) remaining_mwh_ -= static_cast<std::int64_t>(random_() % 6);
            percent = static_cast<double>(remaining_mwh_) * 100.0 / 57'000.0;
            break;
        case Kind::live:
            t_.us += US_PER_SECOND + static_cast<std::int64_t>(random_() % 5000);
            percent = level_;
            if (roll < 500) level_ -= 0.01 * unit();
            break;
        case Kind::odd:
            if (roll < 300)
                t_.us -= static_cast<std::int64_t>(random_() % (7200 * US_PER_SECOND));
            else if (roll < 500)
                ; // the same time again
            else if (roll < 520)
                t_.us += static_cast<std::int64_t>(random_() % (std::int64_t{1} << 40));
            else
                t_.us += static_cast<std::int64_t>(random_() % (600 * US_PER_SECOND));
            do percent = std::bit_cast<double>(random_());
            while (std::isnan(percent));
            break;
        }
        time = t_;
        state = state_;
    }

private:
    enum class Kind { log, controller, reading, live, odd };
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

    std::mt19937_64 random_;
    Kind kind_ = Kind::log;
    std::uint64_t left_ = 0;
    std::uint8_t state_ = 1;
    LocalTime t_ = from_civil({2025, 6, 1, 8, 0, 0});
    double level_ = 80.0;
    std::int64_t thousandths_ = 80'000;
    std::int64_t remaining_mwh_ = 50'000;
};

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// A chart reading the series run after run through its own kept samples:
// where it read last, over which step.
struct ChartReader {
    StrideCache cache;
    std::size_t step = 7;
    std::size_t k = 0; // the first sample read, over the step
};

// A few runs of the chart's reads, each from a multiple of the step to the
// end as the charts read (now and then fewer): the range sliding on, reaching
// further back, jumping, from the first sample, the step changing or swaying
// back to the one before; every value read against the plain columns.
void expect_chart_reads(const SampleSeries& series, const PlainColumns& plain,
                        std::mt19937_64& random, const std::string& where, ChartReader& reader) {
    const std::size_t n = plain.times.size();
    std::size_t before = reader.step;
    for (int run = 0; run < 12; ++run) {
        const auto roll = random() % 100;
        if (roll < 10) {
            std::swap(before, reader.step);
        } else if (roll < 25) {
            before = std::exchange(reader.step, 1 + random() % 9); // several a block
        } else if (roll < 30) {
            before = std::exchange(reader.step, 1 + random() % n); // a block or more apart
        }
        const std::size_t last = (n - 1) / reader.step; // the newest sample's k
        if (roll < 30 || roll >= 90)
            reader.k = random() % (last + 1);
        else if (roll < 55)
            reader.k += random() % 40;
        else if (roll < 80)
            reader.k -= std::min(reader.k, 1 + random() % 60);
        else
            reader.k = 0;
        reader.k = std::min(reader.k, last);
        std::size_t count = last - reader.k + 1;
        if (random() % 6 == 0) count = 1 + random() % count;
        std::vector<LocalTime> t(count);
        std::vector<double> p(count);
        std::vector<StateCode> s(count);
        reader.cache.gather(series, reader.k * reader.step, reader.step, t, p, s);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t i = (reader.k + j) * reader.step;
            const std::string at =
                fmt::format("{} read {} step {} sample {}", where, run, reader.step, i);
            ASSERT_EQ(t[j], plain.times[i]) << at;
            ASSERT_EQ(bits(p[j]), bits(plain.percents[i])) << at;
            ASSERT_EQ(s[j], plain.states[i]) << at;
        }
    }
}

void expect_same(const SampleSeries& series, const PlainColumns& plain, std::mt19937_64& random,
                 const std::string& where, ChartReader& reader) {
    const std::size_t n = plain.times.size();
    ASSERT_EQ(series.size(), n) << where;
    if (n == 0) return;
    std::vector<LocalTime> times(n);
    std::vector<double> percents(n);
    std::vector<StateCode> states(n);
    series.gather(0, 1, times, percents, states);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(times[i], plain.times[i]) << where << " sample " << i;
        ASSERT_EQ(bits(percents[i]), bits(plain.percents[i])) << where << " sample " << i;
        ASSERT_EQ(states[i], plain.states[i]) << where << " sample " << i;
    }
    for (int probe = 0; probe < 200; ++probe) {
        const std::size_t i = probe == 0 ? n - 1 : random() % n;
        ASSERT_EQ(series.time(i), plain.times[i]) << where << " sample " << i;
        ASSERT_EQ(bits(series.percent(i)), bits(plain.percents[i])) << where << " sample " << i;
        ASSERT_EQ(series.state(i), plain.states[i]) << where << " sample " << i;
    }
    // Strides within a block, about a block, and far wider.
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{255},
                                   std::size_t{256}, std::size_t{1000}, 1 + random() % n}) {
        const std::size_t first = random() % n;
        const std::size_t count = (n - 1 - first) / step + 1;
        std::vector<LocalTime> t(count);
        std::vector<double> p(count);
        std::vector<StateCode> s(count);
        series.gather(first, step, t, p, s);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = first + k * step;
            ASSERT_EQ(t[k], plain.times[i]) << where << " step " << step << " sample " << i;
            ASSERT_EQ(bits(p[k]), bits(plain.percents[i])) << where << " step " << step;
            ASSERT_EQ(s[k], plain.states[i]) << where << " step " << step;
        }
    }
    expect_chart_reads(series, plain, random, where, reader);
    const std::size_t lead = std::min(n, SampleSeries::LEADING_LIMIT);
    EXPECT_TRUE(std::ranges::equal(series.leading_times(lead), std::span(plain.times).first(lead)))
        << where;
    EXPECT_TRUE(std::ranges::equal(series.leading_percents(lead),
                                   std::span(plain.percents).first(lead),
                                   [](double a, double b) { return bits(a) == bits(b); }))
        << where;
    EXPECT_TRUE(
        std::ranges::equal(series.leading_states(lead), std::span(plain.states).first(lead)))
        << where;
    for (int probe = 0; probe < 20; ++probe) {
        LocalTime at = plain.times[random() % n];
        at.us += static_cast<std::int64_t>(random() % 3) - 1;
        const auto found = std::ranges::find_if(plain.times, [&](LocalTime t) { return t >= at; });
        ASSERT_EQ(series.first_index_at_or_after(at),
                  static_cast<std::size_t>(found - plain.times.begin()))
            << where;
    }
    EXPECT_EQ(get_history_sessions(series), get_history_sessions_full_scan(series)) << where;
}

TEST(SampleSeries, PackedSeriesHoldsExactlyWhatPlainColumnsHold) {
    std::mt19937_64 random(2024);
    for (int round = 0; round < 8; ++round) {
        SampleSource source(round);
        SampleSeries series;
        PlainColumns plain;
        ChartReader reader;
        const auto add = [&](std::size_t count, bool batch) {
            std::vector<LocalTime> times(count);
            std::vector<double> percents(count);
            std::vector<std::uint8_t> states(count);
            for (std::size_t k = 0; k < count; ++k) {
                source.next(times[k], percents[k], states[k]);
                plain.times.push_back(times[k]);
                plain.percents.push_back(percents[k]);
                plain.states.push_back(static_cast<StateCode>(states[k]));
                if (!batch) series.append(times[k], percents[k], static_cast<StateCode>(states[k]));
            }
            if (batch) series.append_samples(times, percents, states);
        };
        for (int op = 0; op < 60; ++op) {
            const auto roll = random() % 100;
            const std::string where =
                "round " + std::to_string(round) + " op " + std::to_string(op);
            if (roll < 40) {
                add(1 + random() % 600, false);
            } else if (roll < 75) {
                add(1 + random() % 3000, true);
            } else if (roll < 90 && !plain.times.empty()) {
                // High-drain marking of the last 300 s, as a sampling run does it.
                const LocalTime newest = plain.times.back();
                std::size_t j = plain.times.size() - 1;
                while (j > 0 && seconds_between(plain.times[j - 1], newest) <= 300.0) --j;
                mark_high_drain(series, j);
                for (std::size_t i = j; i < plain.states.size(); ++i)
                    if (plain.states[i] != STATE_CHARGING && plain.states[i] != STATE_FULL)
                        plain.states[i] = STATE_HIGH_DRAIN;
            } else if (roll < 98 && !plain.times.empty()) {
                const std::size_t i = random() % plain.times.size();
                const auto state = static_cast<StateCode>(random() % 4);
                series.set_state(i, state);
                plain.states[i] = state;
            } else {
                series.clear();
                plain.clear();
            }
            if (op % 6 == 5) expect_same(series, plain, random, where, reader);
            if (::testing::Test::HasFatalFailure()) return;
        }
        expect_same(series, plain, random, "round " + std::to_string(round), reader);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A log as the writers leave it and worse: our rows with a fresh 17-digit
// percent every second or a full battery's 100.0, LF and CR LF, rows of other shapes that the
// general reader takes (a quoted field, an exponent, blanks), and lines that give no sample: a bad
// time, text, an empty line, bytes that are not UTF-8, and with `long_lines` a run longer than a
// line may be. `line_starts` gets where the line of each sample begins.
std::string random_log(std::mt19937_64& random, std::size_t rows, bool long_lines,
                       std::vector<std::size_t>* line_starts = nullptr) {
    std::string bytes(LOG_HEADER);
    LocalTime t = from_civil({2025, 3, 30, 23, 50, 0});
    double level = 80.0;
    std::size_t made = 0;
    while (made < rows) {
        const auto roll = random() % 1000;
        if (roll < 2)
            t.us -= 3600 * US_PER_SECOND;
        else if (roll > 3)
            t.us += US_PER_SECOND;
        level += std::uniform_real_distribution<double>(-0.01, 0.01)(random);
        const bool plugged = (made / 700) % 2 == 0;
        // Now and then a full battery: 100.0 for a while, blocks held whole.
        const double percent = (made / 700) % 5 == 2 ? 100.0 : level;
        const std::size_t start = bytes.size();
        if (roll < 940) {
            std::string row = format_log_row(t, percent, 3600, plugged);
            if (roll % 7 == 0) row.erase(row.size() - 2, 1); // LF alone
            bytes += row;
        } else if (roll < 960) {
            bytes += format_log_row(t, 0.0, 1, plugged).substr(0, 20) + "\"" +
                     fmt::format("{:.17e}", percent) + "\",7, " + (plugged ? "2" : "1.0") + "\r\n";
        } else {
            switch (roll % 5) {
            case 0:
                bytes += "2025-13-40 25:00:00,50.0,1,0\r\n";
                break;
            case 1:
                bytes += "\r\n";
                break;
            case 2:
                bytes += "not a row\r";
                break;
            case 3:
                bytes += "\xff\xfe,\x80\r\n";
                break;
            default:
                if (long_lines && roll % 3 == 0) bytes += std::string((1 << 20) + 77, 'x') + "\n";
                break;
            }
            continue;
        }
        if (line_starts) line_starts->push_back(start);
        ++made;
    }
    return bytes;
}

struct PlainSink final : SampleSink {
    PlainColumns columns;
    void append_sample(LocalTime time, double percent, std::uint8_t state) override {
        columns.times.push_back(time);
        columns.percents.push_back(percent);
        columns.states.push_back(static_cast<StateCode>(state));
    }
};

PlainColumns plain_load(std::string_view bytes) {
    PlainSink sink;
    load_history_from_bytes(bytes, sink);
    return std::move(sink.columns);
}

// A series loaded from a log file leaves the loaded percents there and reads
// them back; it must hold exactly what a load of the same bytes into plain
// columns holds, also once live samples, marking and a second load follow,
// and so must what a chart reads of it run after run.
TEST(SampleSeries, SeriesLoadedFromALogFileHoldsExactlyWhatItsRowsHold) {
    std::mt19937_64 random(77);
    for (int round = 0; round < 4; ++round) {
        const std::string where = "round " + std::to_string(round);
        cellora::testing::TempDir dir;
        const std::string bytes = random_log(random, 2'000 + random() % 30'000, round % 2 == 1);
        cellora::testing::write_bytes(dir / "log.csv", bytes);
        PlainColumns plain = plain_load(bytes);
        SampleSeries series;
        ChartReader reader;
        // A log without rows, loaded first, leaves the series free to keep the
        // next one, and the percents there, as a series that loaded it alone.
        cellora::testing::write_bytes(dir / "empty.csv", std::string(LOG_HEADER));
        ASSERT_EQ(load_history_from_csv(dir / "empty.csv", series), 0u) << where;
        ASSERT_EQ(load_history_from_csv(dir / "log.csv", series), plain.times.size()) << where;
        {
            SampleSeries alone;
            load_history_from_csv(dir / "log.csv", alone);
            EXPECT_EQ(series.memory_bytes(), alone.memory_bytes()) << where;
        }
        expect_same(series, plain, random, where, reader);
        if (::testing::Test::HasFatalFailure()) return;

        // Live samples seal the blocks of the last loaded rows among them;
        // the chart reads on between them, as the window's runs do.
        SampleSource live(round);
        for (int k = 0; k < 2'000; ++k) {
            LocalTime t;
            double p = 0;
            std::uint8_t state = 0;
            live.next(t, p, state);
            series.append(t, p, static_cast<StateCode>(state));
            plain.times.push_back(t);
            plain.percents.push_back(p);
            plain.states.push_back(static_cast<StateCode>(state));
            if (k % 250 == 249) expect_chart_reads(series, plain, random, where, reader);
            if (::testing::Test::HasFatalFailure()) return;
        }
        const std::size_t from = plain.times.size() - 200;
        mark_high_drain(series, from);
        for (std::size_t i = from; i < plain.states.size(); ++i)
            if (plain.states[i] == STATE_ON_BATTERY) plain.states[i] = STATE_HIGH_DRAIN;
        expect_same(series, plain, random, where + " with live samples", reader);
        EXPECT_FALSE(series.log_changed()) << where;
        if (::testing::Test::HasFatalFailure()) return;

        // Another log loaded into the cleared series: nothing the chart kept
        // of the first one may show.
        const std::string other = random_log(random, 2'000 + random() % 30'000, false);
        cellora::testing::write_bytes(dir / "other.csv", other);
        series.clear();
        plain = plain_load(other);
        ASSERT_EQ(load_history_from_csv(dir / "other.csv", series), plain.times.size()) << where;
        expect_same(series, plain, random, where + " loaded again", reader);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// What becomes of the loaded percents when the log changes under the series:
// our writer appending, the file moved away or replaced by name leave them
// readable and exact; a rewrite in place or a cut are found, and no value
// that the log never held is given for them, nor kept for a chart beyond
// the series' reload.
TEST(SampleSeries, ALogChangedUnderTheSeriesGivesNoWrongPercent) {
    enum class Change { append, move_and_replace, rewrite_in_place, cut };
    struct Case {
        const char* name;
        Change change;
        bool found;
    };
    const Case cases[] = {{"rows appended", Change::append, false},
                          {"moved, a new file at its name", Change::move_and_replace, false},
                          {"a digit rewritten in place", Change::rewrite_in_place, true},
                          {"cut short", Change::cut, true}};
    for (const Case& c : cases) {
        cellora::testing::TempDir dir;
        std::mt19937_64 random(5);
        std::vector<std::size_t> starts;
        const std::string bytes = random_log(random, 6'000, false, &starts);
        const auto path = dir / "log.csv";
        cellora::testing::write_bytes(path, bytes);
        const PlainColumns plain = plain_load(bytes);
        ASSERT_EQ(plain.times.size(), starts.size());
        SampleSeries series;
        ASSERT_EQ(load_history_from_csv(path, series), plain.times.size());
        EXPECT_EQ(series.percent(1'000), plain.percents[1'000]) << c.name;
        // A chart reads every 8th sample from 4096 on before the change, and
        // reaches back to 2048 after it: the samples in front are read anew.
        constexpr std::size_t STEP = 8;
        StrideCache chart;
        const auto chart_read = [&](std::size_t from) {
            const std::size_t count = (series.size() - 1) / STEP - from / STEP + 1;
            std::vector<LocalTime> t(count);
            std::vector<double> p(count);
            chart.gather(series, from, STEP, t, p, {});
            return p;
        };
        chart_read(4'096);

        constexpr std::size_t CHANGED = 3'000;
        static_assert(CHANGED % STEP == 0);
        switch (c.change) {
        case Change::append: {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << format_log_row(from_civil({2026, 1, 1}), 12.5, 60, false);
            break;
        }
        case Change::move_and_replace:
            std::filesystem::rename(path, dir / "moved.csv");
            cellora::testing::write_bytes(path, std::string(LOG_HEADER) + "x\r\n");
            break;
        case Change::rewrite_in_place: {
            // The percent's first decimal, changed to another digit.
            const std::size_t point = bytes.find('.', starts[CHANGED] + 20) + 1;
            std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(static_cast<std::streamoff>(point));
            file.put(bytes[point] == '1' ? '2' : '1');
            break;
        }
        case Change::cut:
            std::filesystem::resize_file(path, starts[CHANGED - 100]);
            break;
        }
        const std::vector<double> charted = chart_read(2'048);
        EXPECT_EQ(series.log_changed(), c.found) << c.name;
        if (c.found)
            EXPECT_TRUE(std::isnan(charted[(CHANGED - 2'048) / STEP])) << c.name;
        else
            for (std::size_t k = 0; k < charted.size(); ++k)
                ASSERT_EQ(bits(charted[k]), bits(plain.percents[2'048 + k * STEP])) << c.name;
        const double read = series.percent(CHANGED);
        if (c.found)
            EXPECT_TRUE(std::isnan(read)) << c.name;
        else
            EXPECT_EQ(read, plain.percents[CHANGED]) << c.name;
        // Blocks the change did not reach read as loaded.
        EXPECT_EQ(series.percent(1'500), plain.percents[1'500]) << c.name;
        // Every time, state and session stays as loaded.
        for (std::size_t i = 0; i < plain.times.size(); i += 97) {
            ASSERT_EQ(series.time(i), plain.times[i]) << c.name;
            ASSERT_EQ(series.state(i), plain.states[i]) << c.name;
        }

        if (!c.found) continue;
        // Loaded again, the series holds what the log holds now.
        series.clear();
        const std::string now = cellora::testing::read_bytes(path);
        const PlainColumns again = plain_load(now);
        ASSERT_EQ(load_history_from_csv(path, series), again.times.size()) << c.name;
        EXPECT_FALSE(series.log_changed()) << c.name;
        for (std::size_t i = 0; i < again.times.size(); i += 13)
            ASSERT_EQ(bits(series.percent(i)), bits(again.percents[i])) << c.name << " " << i;
        // Nor does the chart show any value it kept of the series before.
        const std::vector<double> recharted = chart_read(2'048);
        for (std::size_t k = 0; k < recharted.size(); ++k)
            ASSERT_EQ(bits(recharted[k]), bits(again.percents[2'048 + k * STEP]))
                << c.name << " " << 2'048 + k * STEP;
    }
}

} // namespace
} // namespace cellora
