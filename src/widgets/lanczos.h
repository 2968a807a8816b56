#pragma once
// Lanczos-3 resampling. Qt smooths scaled images only bilinearly, which turns
// the tray picture (drawn at four times its size) soft and grey at the edges;
// the windowed-sinc kernel keeps digits and outline crisp at 64 pixels, so
// the resampler is our own.
//
// The kernel is separable: rows first, then columns, each pass rounding to 8
// bits. Each output pixel's centre maps back to the source, and when
// shrinking, the kernel widens by the shrink factor so every source pixel
// contributes. Colour channels are filtered premultiplied by alpha, so a
// transparent neighbour adds no colour to an edge.
#include <QImage>
#include <QSize>

#include <vector>

namespace cellora {

inline constexpr double LANCZOS_LOBES = 3.0;

// The Lanczos-3 window: sinc(x) * sinc(x / 3) inside (-3, 3), else 0.
double lanczos3(double x);

// The source pixels that one output pixel of a pass reads, with normalised
// weights (they add up to 1).
struct LanczosTaps {
    int first = 0;
    std::vector<double> weights;
};

// One entry per output pixel of a pass from in_size to out_size pixels.
std::vector<LanczosTaps> lanczos_taps(int in_size, int out_size);

// The image resampled to `size`, in Format_ARGB32_Premultiplied. Colour
// channels are kept at or below alpha, so ringing at a hard alpha edge cannot
// wrap around when the result is un-premultiplied. A null image or an empty
// size gives a null image.
QImage lanczos_resized(const QImage& image, QSize size);

} // namespace cellora
