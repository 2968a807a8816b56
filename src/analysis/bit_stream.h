#pragma once
// Bit-level writing and reading for the packed sample blocks. Bits fill each
// byte from its lowest bit up, so a reader can load any 8 bytes as one
// little-endian word and shift.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cellora {

static_assert(std::endian::native == std::endian::little,
              "the packed sample blocks read their bytes as little-endian words");

// Readers load a whole word at their position, so a packed stream must be
// followed by this many readable bytes.
inline constexpr std::size_t BIT_STREAM_PADDING = 8;

class BitWriter {
public:
    void clear() {
        bytes_.clear();
        bits_ = 0;
    }
    std::size_t bit_size() const { return bits_; }
    std::size_t byte_size() const { return (bits_ + 7) / 8; }
    const std::uint8_t* data() const { return bytes_.data(); }

    // The low `count` bits of `value`, count <= 64.
    void put(std::uint64_t value, unsigned count) {
        if (count == 0) return;
        if (count < 64) value &= (std::uint64_t{1} << count) - 1;
        const std::size_t byte = bits_ / 8;
        const unsigned shift = bits_ % 8;
        // Room for the word, the bits that spill past it and the padding.
        if (bytes_.size() < byte + 9 + BIT_STREAM_PADDING)
            bytes_.resize(byte + 9 + BIT_STREAM_PADDING, 0);
        std::uint64_t word;
        std::memcpy(&word, bytes_.data() + byte, 8);
        word |= value << shift;
        std::memcpy(bytes_.data() + byte, &word, 8);
        if (shift != 0 && shift + count > 64)
            bytes_[byte + 8] = static_cast<std::uint8_t>(value >> (64 - shift));
        bits_ += count;
    }
    // ORs the low `count` bits of `value` in at `position`, where zeros were
    // put before: for a length known only after what follows it.
    void put_at(std::size_t position, std::uint64_t value, unsigned count) {
        const std::size_t end = bits_;
        bits_ = position;
        put(value, count);
        bits_ = end;
    }
    void put_ones(unsigned count) {
        while (count > 0) {
            const unsigned n = count < 64 ? count : 64;
            put(~std::uint64_t{0}, n);
            count -= n;
        }
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bits_ = 0;
};

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t bit_position = 0)
        : data_(data), pos_(bit_position) {}

    std::size_t position() const { return pos_; }

    // count <= 64.
    std::uint64_t get(unsigned count) {
        if (count == 0) return 0;
        if (count > 56) {
            const std::uint64_t low = get(32);
            return low | (get(count - 32) << 32);
        }
        const std::uint64_t value = peek() & ((std::uint64_t{1} << count) - 1);
        pos_ += count;
        return value;
    }

    // Consumes up to `limit` (<= 56) one-bits and the zero that ends them;
    // returns how many ones there were. At `limit` ones no zero is consumed.
    unsigned ones(unsigned limit) {
        const std::uint64_t word = peek();
        const unsigned n = static_cast<unsigned>(std::countr_one(word));
        if (n >= limit) {
            pos_ += limit;
            return limit;
        }
        pos_ += n + 1;
        return n;
    }

private:
    // At least 57 valid bits from the position on.
    std::uint64_t peek() const {
        std::uint64_t word;
        std::memcpy(&word, data_ + pos_ / 8, 8);
        return word >> (pos_ % 8);
    }

    const std::uint8_t* data_;
    std::size_t pos_;
};

} // namespace cellora
