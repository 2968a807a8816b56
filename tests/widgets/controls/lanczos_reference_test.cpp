// Our resampler against Pillow's Lanczos filter, an independent
// implementation of the same kernel, on a picture with hard and soft edges,
// fine lines, noise and varying transparency.
#include "widgets/lanczos.h"

#include "support/temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace cellora {
namespace {

QImage test_picture() {
    QImage image(256, 256, QImage::Format_ARGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            noise = noise * 1664525u + 1013904223u;
            int r = x, g = y, b = (x * y) & 0xff, a = 255;
            if (x >= 128 && y < 128) { // one-pixel stripes: the worst case for ringing
                r = g = b = ((x + y / 8) % 2) ? 255 : 0;
            } else if (x < 128 && y >= 128) { // transparency ramp with a hard edge
                a = x < 40 ? 0 : std::min(255, (x - 40) * 3);
                r = 255;
                g = 40;
                b = (y * 2) & 0xff;
            } else if (x >= 128 && y >= 128) { // noise with noisy alpha
                r = static_cast<int>(noise >> 24);
                g = static_cast<int>((noise >> 16) & 0xff);
                b = static_cast<int>((noise >> 8) & 0xff);
                a = static_cast<int>(noise & 0xff);
            } else if ((x - 64) * (x - 64) + (y - 64) * (y - 64) < 40 * 40) { // disc
                r = 0;
                g = 0;
                b = 0;
            }
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    }
    return image;
}

// Pillow leaves ringing overshoot (colour above alpha) in its premultiplied
// result and clips it only when un-premultiplying; we clamp it at once. Both
// give the same straight colour, so its colour is compared clipped to alpha.
int largest_difference(const QImage& ours, const std::string& theirs_rgba_premultiplied) {
    int largest = 0;
    std::size_t i = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x, i += 4) {
            const QRgb p = ours.pixel(x, y);
            const int mine[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            const auto theirs = [&](int c) {
                return static_cast<int>(
                    static_cast<unsigned char>(theirs_rgba_premultiplied[i + c]));
            };
            for (int c = 0; c < 4; ++c) {
                const int other = c < 3 ? std::min(theirs(c), theirs(3)) : theirs(3);
                largest = std::max(largest, std::abs(mine[c] - other));
            }
        }
    }
    return largest;
}

TEST(LanczosReference, AgreesWithPillowWithinTwoLevelsPerChannel) {
    const testing::TempDir dir;
    const QImage picture = test_picture();
    const std::string source = (dir / "source.png").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(source)));

    // The tray's 4x shrink, an uneven shrink, and an enlargement.
    for (const QSize size : {QSize(64, 64), QSize(97, 61), QSize(301, 283)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        const std::string out = (dir / "pillow.raw").string();
        const std::string command = std::string("\"") + CELLORA_SYSTEM_PYTHON + "\" \"" +
                                    CELLORA_PILLOW_SCRIPT + "\" \"" + source + "\" " +
                                    std::to_string(size.width()) + " " +
                                    std::to_string(size.height()) + " \"" + out + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string theirs = testing::read_bytes(out);
        ASSERT_EQ(theirs.size(), static_cast<std::size_t>(size.width() * size.height() * 4));

        const QImage ours = lanczos_resized(picture, size);
        ASSERT_EQ(ours.size(), size);
        EXPECT_LE(largest_difference(ours, theirs), 2);
    }
}

} // namespace
} // namespace cellora
