/*
 * Resamples images with a separable Lanczos-3 filter. lanczos_taps builds, for each output pixel
 * of one pass, the range of source pixels it reads and their weights. resample_rows and
 * resample_columns apply one such table across a byte buffer. lanczos_resized unpacks a
 * premultiplied image into that buffer, runs each pass only when its size changes, and repacks the
 * result.
 */
#include "widgets/lanczos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace cellora {

namespace {

constexpr int CHANNELS = 4; // premultiplied B, G, R, A as QRgb holds them

double sinc(double x) {
    // sinc(0) is taken as its limit 1, since sin(0)/0 would be 0/0.
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

std::uint8_t to_byte(double value) {
    // Rounds half up, then clamps, because the kernel's negative lobes can push a sum below 0 or
    // above 255 near sharp edges.
    return static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

// Channel planes of a whole image, row after row, four bytes a pixel.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t* at(int x, int y) {
        // The offset is (y * width + x) * 4 bytes, computed in size_t so a large image does not
        // overflow int.
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * CHANNELS;
    }
    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * CHANNELS;
    }
};

Pixels resample_rows(const Pixels& in, int out_width) {
    Pixels out{out_width, in.height, {}};
    out.bytes.resize(static_cast<std::size_t>(out_width) * in.height * CHANNELS);
    // Horizontal weights depend only on x, so one table built before the loop serves every row.
    const auto taps = lanczos_taps(in.width, out_width);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < out_width; ++x) {
            std::array<double, CHANNELS> sum{};
            const LanczosTaps& tap = taps[static_cast<std::size_t>(x)];
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                // tap.first + k stays inside [0, in.width) because lanczos_taps clamps each range
                // to the source.
                const std::uint8_t* src = in.at(tap.first + static_cast<int>(k), y);
                for (int c = 0; c < CHANNELS; ++c) sum[c] += tap.weights[k] * src[c];
            }
            std::uint8_t* dst = out.at(x, y);
            for (int c = 0; c < CHANNELS; ++c) dst[c] = to_byte(sum[c]);
        }
    }
    return out;
}

Pixels resample_columns(const Pixels& in, int out_height) {
    Pixels out{in.width, out_height, {}};
    out.bytes.resize(static_cast<std::size_t>(in.width) * out_height * CHANNELS);
    const auto taps = lanczos_taps(in.height, out_height);
    for (int y = 0; y < out_height; ++y) {
        const LanczosTaps& tap = taps[static_cast<std::size_t>(y)];
        for (int x = 0; x < in.width; ++x) {
            std::array<double, CHANNELS> sum{};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const std::uint8_t* src = in.at(x, tap.first + static_cast<int>(k));
                for (int c = 0; c < CHANNELS; ++c) sum[c] += tap.weights[k] * src[c];
            }
            std::uint8_t* dst = out.at(x, y);
            for (int c = 0; c < CHANNELS; ++c) dst[c] = to_byte(sum[c]);
        }
    }
    return out;
}

} // namespace

double lanczos3(double x) {
    if (x <= -LANCZOS_LOBES || x >= LANCZOS_LOBES) return 0.0;
    return sinc(x) * sinc(x / LANCZOS_LOBES);
}

std::vector<LanczosTaps> lanczos_taps(int in_size, int out_size) {
    std::vector<LanczosTaps> result;
    // A zero or negative size gives an empty table.
    if (in_size <= 0 || out_size <= 0) return result;
    result.reserve(static_cast<std::size_t>(out_size));
    // Example: shrinking 256 to 64 gives scale 4, stretch 4 and support 12; enlarging 64 to 256
    // gives scale 0.25, stretch 1 and support 3.
    const double scale = static_cast<double>(in_size) / out_size;
    // Shrinking widens the kernel so that it also low-passes; enlarging keeps
    // it at its natural width.
    const double stretch = std::max(scale, 1.0);
    const double support = LANCZOS_LOBES * stretch;
    for (int i = 0; i < out_size; ++i) {
        // Output pixel i covers source span [i * scale, (i + 1) * scale); for 256 to 64, pixel 0
        // is centred at 2.
        const double centre = (i + 0.5) * scale;
        // The range is clamped to the image, so edge pixels get fewer taps; for centre 2 and
        // support 12 it runs from 0 up to, but not including, floor(14.5) = 14. Normalising below
        // makes up for the cut-off taps.
        const int first = std::max(0, static_cast<int>(std::floor(centre - support + 0.5)));
        const int end = std::min(in_size, static_cast<int>(std::floor(centre + support + 0.5)));
        LanczosTaps taps{first, {}};
        double total = 0.0;
        for (int x = first; x < end; ++x) {
            // Distance between pixel centres, in kernel units.
            const double weight = lanczos3((x + 0.5 - centre) / stretch);
            taps.weights.push_back(weight);
            total += weight;
        }
        // This guards against dividing by zero; in that case the weights are left as they are.
        if (total != 0.0) {
            for (double& weight : taps.weights) weight /= total;
        }
        result.push_back(std::move(taps));
    }
    return result;
}

QImage lanczos_resized(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) return {};
    // After conversion each QRgb holds premultiplied alpha, red, green and blue, which qBlue and
    // the others read directly.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    Pixels pixels{source.width(), source.height(), {}};
    pixels.bytes.resize(static_cast<std::size_t>(source.width()) * source.height() * CHANNELS);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            std::uint8_t* px = pixels.at(x, y);
            px[0] = static_cast<std::uint8_t>(qBlue(line[x]));
            px[1] = static_cast<std::uint8_t>(qGreen(line[x]));
            px[2] = static_cast<std::uint8_t>(qRed(line[x]));
            px[3] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
    }
    // A pass whose size already matches is skipped, so an image changed only in height is never
    // filtered horizontally.
    if (size.width() != pixels.width) pixels = resample_rows(pixels, size.width());
    if (size.height() != pixels.height) pixels = resample_columns(pixels, size.height());

    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const std::uint8_t* px = pixels.at(x, y);
            const std::uint8_t alpha = px[3];
            line[x] = qRgba(std::min(px[2], alpha), std::min(px[1], alpha), std::min(px[0], alpha),
                            alpha);
        }
    }
    return result;
}

} // namespace cellora
