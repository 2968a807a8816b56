// Our icon file as Pillow reads it: the same size, one entry, and every
// pixel's colour and alpha as written.
#include "tray/ico_file.h"

#include "support/temp_dir.h"
#include "tray/tray_image.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace cellora {
namespace {

// Unlike the sample in the encoder test, no pixel is forced clear here. Alpha is (x*8 + y*3) %
// 256, so (10,5) has 80 + 15 = 95.
QImage sample_image() {
    QImage image(ICO_SIZE, ICO_SIZE, QImage::Format_ARGB32);
    for (int y = 0; y < ICO_SIZE; ++y)
        for (int x = 0; x < ICO_SIZE; ++x)
            image.setPixel(x, y, qRgba(x * 8, y * 8, 255 - x * 4, (x * 8 + y * 3) % 256));
    return image;
}

TEST(IcoReference, PillowReadsEveryPixelAsWritten) {
    const testing::TempDir dir;
    const auto ico_path = dir / TRAY_ICON_FILE_NAME;
    const auto out_path = dir / "pixels.bin";
    const QImage picture = create_tray_image(12.0, false, "white");
    // One synthetic image with many alpha levels, and one real tray picture after the shrink to
    // icon size.
    const QImage cases[] = {sample_image(), ico_source_image(picture)};
    for (const QImage& source : cases) {
        testing::write_bytes(ico_path, encode_ico(source).toStdString());
        // The script gets the icon path and an output path and must exit with 0. It writes a first
        // line of width, height and the sizes the file lists, followed by the raw pixel bytes.
        ASSERT_EQ(QProcess::execute(QStringLiteral(CELLORA_SYSTEM_PYTHON),
                                    {QStringLiteral(CELLORA_PILLOW_ICO_SCRIPT),
                                     QString::fromStdString(ico_path.string()),
                                     QString::fromStdString(out_path.string())}),
                  0);
        const std::string out = testing::read_bytes(out_path);
        const auto newline = out.find('\n');
        ASSERT_NE(newline, std::string::npos);
        EXPECT_EQ(out.substr(0, newline), "32 32 [(32, 32)]");
        const std::string pixels = out.substr(newline + 1);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(ICO_PIXEL_BYTES));
        // The source is compared in non-premultiplied ARGB32, and each pixel must match exactly.
        const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < ICO_SIZE; ++y)
            for (int x = 0; x < ICO_SIZE; ++x) {
                const QRgb want = straight.pixel(x, y);
                // The bytes come four per pixel in R, G, B, A order, row by row from the top, so
                // (x,y) starts at (y*32 + x)*4.
                const auto at = static_cast<std::size_t>((y * ICO_SIZE + x) * 4);
                const QRgb got = qRgba(static_cast<unsigned char>(pixels[at]),
                                       static_cast<unsigned char>(pixels[at + 1]),
                                       static_cast<unsigned char>(pixels[at + 2]),
                                       static_cast<unsigned char>(pixels[at + 3]));
                EXPECT_EQ(got, want) << x << "," << y;
            }
    }
}

} // namespace
} // namespace cellora
