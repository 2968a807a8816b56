#include "analysis/sample_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace cellora {

namespace {

constexpr std::size_t MAX_SAMPLES = 256;
// Numerators of ratios stay below 2^52, so they and their steps are exact.
constexpr double MAX_RATIO_MAGNITUDE = static_cast<double>(std::uint64_t{1} << 28);
// A quotient of this many Rice units or more is written raw instead.
constexpr unsigned ESCAPE = 24;
constexpr unsigned LENGTH_BITS = 7; // 0 to 64
constexpr unsigned PARAMETER_BITS = 6;
constexpr unsigned TIME_COLUMN_BITS = 16;

std::uint64_t zigzag(std::uint64_t v) {
    const auto s = static_cast<std::int64_t>(v);
    return (v << 1) ^ static_cast<std::uint64_t>(s >> 63);
}
std::uint64_t unzigzag(std::uint64_t z) {
    return (z >> 1) ^ (~(z & 1) + 1);
}

void put_number(BitWriter& out, std::uint64_t v) {
    const auto width = static_cast<unsigned>(std::bit_width(v));
    out.put(width, LENGTH_BITS);
    out.put(v, width);
}
std::uint64_t get_number(BitReader& in) {
    return in.get(static_cast<unsigned>(in.get(LENGTH_BITS)));
}

// --- Ratios -------------------------------------------------------------

std::uint64_t bits_of(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

double ratio_value(std::uint64_t numerator, std::uint64_t denominator) {
    return static_cast<double>(static_cast<std::int64_t>(numerator)) /
           static_cast<double>(denominator);
}

// The numerator n with (double) n / d == v to the bit (-0.0 is no ratio: its
// numerator would read back as +0.0).
bool numerator_of(double v, std::uint64_t d, std::uint64_t& numerator) {
    if (!(std::fabs(v) < MAX_RATIO_MAGNITUDE)) return false;
    const auto n = static_cast<std::int64_t>(std::round(v * static_cast<double>(d)));
    numerator = static_cast<std::uint64_t>(n);
    return bits_of(ratio_value(numerator, d)) == bits_of(v);
}

// The first convergent of v's continued fraction that reads back as v: a
// value computed as n / d with d <= MAX_PERCENT_DENOMINATOR lies far closer
// to n / d than 1 / (2 d²), so n / d is one of the convergents. The double
// arithmetic here only proposes; numerator_of decides.
std::uint64_t own_denominator(double v) {
    if (!(std::fabs(v) < MAX_RATIO_MAGNITUDE)) return 0;
    double x = std::fabs(v);
    std::uint64_t k_before = 1, k = 0;
    std::uint64_t unused = 0;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(x);
        if (a >= static_cast<double>(MAX_PERCENT_DENOMINATOR) + 1.0 && k != 0) return 0;
        const auto ai = static_cast<std::uint64_t>(a);
        if (k != 0 && ai > (MAX_PERCENT_DENOMINATOR - k_before) / k) return 0;
        const std::uint64_t next = ai * k + k_before;
        k_before = k;
        k = next;
        if (numerator_of(v, k, unused)) return k;
        const double fraction = x - a;
        if (fraction <= 0.0) return 0;
        x = 1.0 / fraction;
    }
    return 0;
}

// --- Columns --------------------------------------------------------------

struct RiceChoice {
    std::size_t bits = std::numeric_limits<std::size_t>::max();
    unsigned k = 0;
    bool sparse = false;
};

std::size_t rice_bits(std::span<const std::uint64_t> values, unsigned k, bool sparse) {
    std::size_t bits = 0;
    for (const std::uint64_t v : values) {
        if (sparse) {
            ++bits;
            if (v == 0) continue;
        }
        const std::uint64_t q = (sparse ? v - 1 : v) >> k;
        bits += q < ESCAPE ? q + 1 + k : ESCAPE + 64;
    }
    return bits;
}

void try_parameters(std::span<const std::uint64_t> values, bool sparse, RiceChoice& best) {
    std::array<unsigned, 65> widths{};
    std::size_t counted = 0;
    for (const std::uint64_t v : values) {
        if (sparse && v == 0) continue;
        ++widths[static_cast<unsigned>(std::bit_width(sparse ? v - 1 : v))];
        ++counted;
    }
    if (counted == 0) {
        const std::size_t bits = rice_bits(values, 0, sparse);
        if (bits < best.bits) best = {bits, 0, sparse};
        return;
    }
    unsigned typical = 0;
    for (std::size_t seen = 0; seen * 2 < counted; ++typical) seen += widths[typical];
    // The best parameter for the residuals of a smooth distribution lies
    // about one below the median's bit width.
    const int centre = static_cast<int>(typical) - 2;
    const auto first = static_cast<unsigned>(std::max(0, centre - 1));
    const auto last = static_cast<unsigned>(std::min(63, centre + 1));
    // The candidate parameters priced in one pass over the values.
    std::array<std::size_t, 3> bits{};
    for (const std::uint64_t v : values) {
        if (sparse) {
            for (unsigned k = first; k <= last; ++k) ++bits[k - first];
            if (v == 0) continue;
        }
        const std::uint64_t r = sparse ? v - 1 : v;
        for (unsigned k = first; k <= last; ++k) {
            const std::uint64_t q = r >> k;
            bits[k - first] += q < ESCAPE ? q + 1 + k : ESCAPE + 64;
        }
    }
    for (unsigned k = first; k <= last; ++k)
        if (bits[k - first] < best.bits) best = {bits[k - first], k, sparse};
}

void put_rice(BitWriter& out, std::uint64_t v, unsigned k) {
    const std::uint64_t q = v >> k;
    if (q >= ESCAPE) {
        out.put_ones(ESCAPE);
        out.put(v, 64);
        return;
    }
    const auto ones = static_cast<unsigned>(q);
    if (ones + 1 + k <= 64) {
        // The unary part, its closing zero and the low bits in one write.
        const std::uint64_t low = k == 0 ? 0 : v & (~std::uint64_t{0} >> (64 - k));
        out.put(((std::uint64_t{1} << ones) - 1) | (low << (ones + 1)), ones + 1 + k);
        return;
    }
    out.put_ones(ones);
    out.put(0, 1);
    out.put(v, k);
}

// The median of up to 15 evenly spread values: a centre for the Rice code
// that a long gap or a few outliers do not move, at a fraction of the cost of
// a full selection.
std::uint64_t median_step(std::span<const std::uint64_t> q) {
    constexpr std::size_t PROBES = 15;
    std::array<std::int64_t, PROBES> probe{};
    const std::size_t count = std::min(PROBES, q.size());
    for (std::size_t j = 0; j < count; ++j)
        probe[j] = static_cast<std::int64_t>(q[j * q.size() / count]);
    std::sort(probe.begin(), probe.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<std::uint64_t>(probe[count / 2]);
}

void put_column(BitWriter& out, std::span<const std::uint64_t> x) {
    out.put(x[0], 64);
    const std::size_t n = x.size();
    std::array<std::uint64_t, MAX_SAMPLES> steps{};
    // Steps repeat (a log's whole second, a held percent), so a step like
    // the one before costs neither a gcd nor a division.
    std::uint64_t g = 0;
    std::uint64_t seen = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint64_t step = x[i] - x[i - 1];
        steps[i - 1] = step;
        if (g != 1 && (i == 1 || step != seen)) {
            g = std::gcd(g, static_cast<std::int64_t>(step) < 0 ? 0 - step : step);
            seen = step;
        }
    }
    put_number(out, g);
    if (g == 0) return; // every value equals the first
    const std::span<std::uint64_t> q(steps.data(), n - 1);
    if (g != 1) {
        // Exact division of the signed step, kept modulo 2^64.
        std::uint64_t step = 0, quotient = 0;
        for (std::size_t i = 0; i < q.size(); ++i) {
            if (i == 0 || q[i] != step) {
                step = q[i];
                quotient = static_cast<std::int64_t>(step) < 0 ? 0 - ((0 - step) / g) : step / g;
            }
            q[i] = quotient;
        }
    }
    const std::uint64_t m = median_step(q);
    put_number(out, zigzag(m));
    std::size_t zeros = 0;
    for (std::uint64_t& v : q) {
        v = zigzag(v - m);
        zeros += v == 0 ? 1 : 0;
    }
    const bool uniform = zeros == q.size();
    out.put(uniform ? 1 : 0, 1);
    if (uniform) return;
    RiceChoice best;
    try_parameters(q, false, best);
    // A flag a sample pays only where many residuals are zero.
    if (zeros * 4 >= q.size()) try_parameters(q, true, best);
    out.put(best.sparse ? 1 : 0, 1);
    out.put(best.k, PARAMETER_BITS);
    for (const std::uint64_t v : q) {
        if (best.sparse) {
            out.put(v != 0 ? 1 : 0, 1);
            if (v != 0) put_rice(out, v - 1, best.k);
        } else {
            put_rice(out, v, best.k);
        }
    }
}

class ColumnReader {
public:
    explicit ColumnReader(BitReader& in) : in_(in), value_(in.get(64)), g_(get_number(in)) {
        if (g_ == 0) return;
        m_ = unzigzag(get_number(in));
        uniform_ = in.get(1) != 0;
        if (uniform_) return;
        sparse_ = in.get(1) != 0;
        k_ = static_cast<unsigned>(in.get(PARAMETER_BITS));
    }

    // The value at i (0 is the first), reading from the current one on.
    std::uint64_t at(std::size_t i) {
        if (g_ == 0) return value_;
        if (uniform_) return value_ + static_cast<std::uint64_t>(i) * g_ * m_;
        for (std::size_t j = 0; j < i; ++j) advance();
        return value_;
    }

    // out(i, value) for i in [0, n).
    template <typename Out> void each(std::size_t n, Out out) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) {
                if (uniform_)
                    value_ += g_ * m_;
                else if (g_ != 0)
                    advance();
            }
            out(i, value_);
        }
    }

private:
    void advance() {
        std::uint64_t v = 0;
        if (!sparse_ || in_.get(1) != 0) {
            const unsigned q = in_.ones(ESCAPE);
            v = q == ESCAPE ? in_.get(64) : (std::uint64_t{q} << k_) | in_.get(k_);
            if (sparse_) ++v;
        }
        value_ += g_ * (m_ + unzigzag(v));
    }

    BitReader& in_;
    std::uint64_t value_;
    std::uint64_t g_;
    std::uint64_t m_ = 0;
    bool uniform_ = false;
    bool sparse_ = false;
    unsigned k_ = 0;
};

// The percent column's mapping: 0 for bit patterns, else the denominator.
BitReader percent_column(const std::uint8_t* data, std::uint64_t& denominator) {
    BitReader in(data);
    in = BitReader(data, TIME_COLUMN_BITS + in.get(TIME_COLUMN_BITS));
    denominator = in.get(1) != 0 ? get_number(in) : 0;
    return in;
}

double percent_value(std::uint64_t x, std::uint64_t denominator) {
    return denominator != 0 ? ratio_value(x, denominator) : std::bit_cast<double>(x);
}

} // namespace

std::uint64_t common_denominator(std::span<const double> values) {
    std::uint64_t d = 1;
    std::uint64_t unused = 0;
    // A battery controller's percent holds for several seconds: a repeat
    // needs no second look.
    std::uint64_t previous = ~bits_of(values.empty() ? 0.0 : values[0]);
    for (const double v : values) {
        if (bits_of(v) == previous) continue;
        previous = bits_of(v);
        if (numerator_of(v, d, unused)) continue;
        const std::uint64_t own = own_denominator(v);
        if (own == 0) return 0;
        d = std::lcm(d, own);
        if (d > MAX_PERCENT_DENOMINATOR || !numerator_of(v, d, unused)) return 0;
    }
    return d;
}

void pack_samples(std::span<const LocalTime> times, std::span<const double> percents,
                  BitWriter& out) {
    const std::size_t n = times.size();
    std::array<std::uint64_t, MAX_SAMPLES> x{};
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<std::uint64_t>(times[i].us);
    const std::size_t start = out.bit_size();
    out.put(0, TIME_COLUMN_BITS); // the column's length, known once it is written
    put_column(out, std::span(x.data(), n));
    out.put_at(start, out.bit_size() - start - TIME_COLUMN_BITS, TIME_COLUMN_BITS);
    if (percents.empty()) return;

    std::uint64_t d = common_denominator(percents);
    for (std::size_t i = 0; i < n && d != 0; ++i) {
        if (i > 0 && bits_of(percents[i]) == bits_of(percents[i - 1]))
            x[i] = x[i - 1];
        else if (!numerator_of(percents[i], d, x[i]))
            d = 0;
    }
    if (d == 0)
        for (std::size_t i = 0; i < n; ++i) x[i] = bits_of(percents[i]);
    out.put(d != 0 ? 1 : 0, 1);
    if (d != 0) put_number(out, d);
    put_column(out, std::span(x.data(), n));
}

LocalTime PackedSamples::time(std::size_t i) const {
    BitReader in(data_, TIME_COLUMN_BITS);
    return LocalTime{static_cast<std::int64_t>(ColumnReader(in).at(i))};
}

double PackedSamples::percent(std::size_t i) const {
    std::uint64_t denominator = 0;
    BitReader in = percent_column(data_, denominator);
    return percent_value(ColumnReader(in).at(i), denominator);
}

void PackedSamples::unpack(std::span<LocalTime> times, std::span<double> percents) const {
    if (!times.empty()) {
        BitReader in(data_, TIME_COLUMN_BITS);
        ColumnReader(in).each(times.size(), [&](std::size_t i, std::uint64_t x) {
            times[i].us = static_cast<std::int64_t>(x);
        });
    }
    if (!percents.empty()) {
        std::uint64_t denominator = 0;
        BitReader in = percent_column(data_, denominator);
        ColumnReader(in).each(percents.size(), [&](std::size_t i, std::uint64_t x) {
            percents[i] = percent_value(x, denominator);
        });
    }
}

} // namespace cellora
