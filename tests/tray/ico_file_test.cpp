/*
 * Checks the 32 by 32 icon encoder byte by byte against the ICO layout, against Qt's own ICO
 * reader, and on disk through write_ico_file. The offsets follow from a 6-byte directory, one
 * 16-byte entry and a 40-byte bitmap header, then 4096 bytes of BGRA pixels stored bottom-up, then
 * 128 bytes of one-bit mask. ico_source_image shrinks a tray picture with the Lanczos resampler
 * before encoding. The file tests cover replacement without stray temporaries, a symbolic link
 * already at the path, and failed writes, forced by a file size limit or, on Windows, by a handle
 * that blocks the rename.
 */
#include "tray/ico_file.h"

#include "support/temp_dir.h"
#include "tray/tray_image.h"
#include "widgets/lanczos.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

namespace cellora {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Little-endian read: bytes 0x01 0x02 give 0x0201.
std::uint32_t u16_at(const QByteArray& b, int at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
// Two 16-bit halves, low half first, as the ICO fields are stored.
std::uint32_t u32_at(const QByteArray& b, int at) {
    return u16_at(b, at) | u16_at(b, at + 2) << 16;
}

// Every kind of pixel an icon holds: clear, faint, half and fully opaque,
// each in a different colour, so a swapped channel or row shows.
QImage sample_image() {
    QImage image(ICO_SIZE, ICO_SIZE, QImage::Format_ARGB32);
    for (int y = 0; y < ICO_SIZE; ++y)
        for (int x = 0; x < ICO_SIZE; ++x) {
            // Alpha is 0 wherever x + y is a multiple of 4 and otherwise follows (x*8 + y) % 256.
            // For example, (0,0) is clear, (1,0) has 8 and (31,2) has 250.
            const int alpha = (x + y) % 4 == 0 ? 0 : (x * 8 + y) % 256;
            image.setPixel(x, y, qRgba(x * 8, y * 8, 255 - x * 4, alpha));
        }
    return image;
}

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

TEST(IcoFile, HeadersDescribeOneThirtyTwoPixelAlphaEntry) {
    const QByteArray ico = encode_ico(sample_image());
    ASSERT_EQ(ico.size(), ICO_FILE_BYTES);
    // 6 + 16 + 40 header bytes, plus 32*32*4 = 4096 pixel bytes, plus 32 rows of 4 mask bytes =
    // 128, giving 4286 in all.
    EXPECT_EQ(ico.size(), 6 + 16 + 40 + 4096 + 128);
    // ICONDIR
    EXPECT_EQ(u16_at(ico, 0), 0u);
    EXPECT_EQ(u16_at(ico, 2), 1u); // icon, not cursor
    EXPECT_EQ(u16_at(ico, 4), 1u);
    // ICONDIRENTRY
    EXPECT_EQ(static_cast<std::uint8_t>(ico[6]), 32);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[7]), 32);
    // A colour count of 0 means no palette, and the byte after it is reserved.
    EXPECT_EQ(ico[8], 0);
    EXPECT_EQ(ico[9], 0);
    EXPECT_EQ(u16_at(ico, 10), 1u);
    EXPECT_EQ(u16_at(ico, 12), 32u);
    // The image data is everything after the 22 bytes of directory and entry, and it starts at
    // offset 22.
    EXPECT_EQ(u32_at(ico, 14), static_cast<std::uint32_t>(ICO_FILE_BYTES - 22));
    EXPECT_EQ(u32_at(ico, 18), 22u);
    // BITMAPINFOHEADER: twice the height for colour rows plus mask rows.
    EXPECT_EQ(u32_at(ico, 22), 40u);
    EXPECT_EQ(u32_at(ico, 26), 32u);
    EXPECT_EQ(u32_at(ico, 30), 64u);
    EXPECT_EQ(u16_at(ico, 34), 1u);
    EXPECT_EQ(u16_at(ico, 36), 32u);
    // Compression 0 means the pixels are stored uncompressed.
    EXPECT_EQ(u32_at(ico, 38), 0u);
}

TEST(IcoFile, PixelsAndMaskParseBackToTheSource) {
    const QImage source = sample_image();
    const QByteArray ico = encode_ico(source);
    ASSERT_EQ(ico.size(), ICO_FILE_BYTES);
    // 62 is the 22 bytes of directory and entry plus the 40-byte bitmap header. The mask starts
    // right after the 4096 pixel bytes.
    constexpr int PIXELS = 62;
    constexpr int MASK = PIXELS + ICO_PIXEL_BYTES;
    for (int y = 0; y < ICO_SIZE; ++y) {
        // File row 0 holds the image's bottom row, so y = 0 is read from row 31.
        const int row = ICO_SIZE - 1 - y; // stored bottom-up
        for (int x = 0; x < ICO_SIZE; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const QRgb want = source.pixel(x, y);
            const int at = PIXELS + (row * ICO_SIZE + x) * 4;
            EXPECT_EQ(static_cast<std::uint8_t>(ico[at]), qBlue(want));
            EXPECT_EQ(static_cast<std::uint8_t>(ico[at + 1]), qGreen(want));
            EXPECT_EQ(static_cast<std::uint8_t>(ico[at + 2]), qRed(want));
            EXPECT_EQ(static_cast<std::uint8_t>(ico[at + 3]), qAlpha(want));
            // Each mask row is 32 bits in 4 bytes, with the leftmost pixel in the high bit, and a
            // set bit marks a fully transparent pixel. For example, x = 9 reads byte 1, bit 6.
            const auto mask_byte = static_cast<std::uint8_t>(ico[MASK + row * 4 + x / 8]);
            EXPECT_EQ((mask_byte >> (7 - x % 8)) & 1, qAlpha(want) == 0 ? 1 : 0);
        }
    }
}

TEST(IcoFile, AnIndependentDecoderReadsTheSamePixels) {
    // Qt's own ICO reader shares no code with the encoder.
    const QImage source = sample_image();
    QByteArray ico = encode_ico(source);
    QBuffer buffer(&ico);
    QImageReader reader(&buffer, "ico");
    const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), QSize(ICO_SIZE, ICO_SIZE)) << reader.errorString().toStdString();
    for (int y = 0; y < ICO_SIZE; ++y)
        for (int x = 0; x < ICO_SIZE; ++x) {
            const QRgb want = source.pixel(x, y);
            const QRgb got = decoded.pixel(x, y);
            EXPECT_EQ(qAlpha(got), qAlpha(want)) << x << "," << y;
            // The reader hands out premultiplied pixels: compare in that form.
            const QRgb want_pre = qPremultiply(want);
            const QRgb got_pre = qPremultiply(got);
            // Premultiplying rounds, so each channel may differ by one. Fully transparent pixels
            // become all zero on both sides and compare equal whatever their colour.
            EXPECT_NEAR(qRed(got_pre), qRed(want_pre), 1) << x << "," << y;
            EXPECT_NEAR(qGreen(got_pre), qGreen(want_pre), 1) << x << "," << y;
            EXPECT_NEAR(qBlue(got_pre), qBlue(want_pre), 1) << x << "," << y;
        }
}

TEST(IcoFile, TrayPictureShrinksWithLanczosAndKeepsItsAlpha) {
    const QImage picture = create_tray_image(57.0, false, "default");
    // ico_source_image must equal a Lanczos shrink to 32 by 32 exactly, once converted to ARGB32.
    const QImage icon = ico_source_image(picture);
    ASSERT_EQ(icon.size(), QSize(ICO_SIZE, ICO_SIZE));
    const QImage expected =
        lanczos_resized(picture, QSize(ICO_SIZE, ICO_SIZE)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon, expected);
    // Outside the battery stays clear; the outline's middle row is opaque.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    EXPECT_GT(qAlpha(icon.pixel(16, 6)), 200);

    // A null image gives a null source and an empty encoding, and the encoder refuses anything
    // that is not 32 by 32.
    EXPECT_TRUE(ico_source_image(QImage()).isNull());
    EXPECT_TRUE(encode_ico(QImage()).isEmpty());
    EXPECT_TRUE(encode_ico(picture).isEmpty()); // 64 x 64 is not an entry size
}

TEST(IcoFile, WriteReplacesTheFileAndLeavesNoTemporaryBehind) {
    const TempDir dir;
    const fs::path path = dir / TRAY_ICON_FILE_NAME;
    // Two different levels give different bytes, so the second write is seen to replace the first.
    // A folder holding a single entry shows that no temporary file was left.
    ASSERT_TRUE(write_ico_file(qpath(path), create_tray_image(20.0, false)));
    const std::string first = read_bytes(path);
    ASSERT_TRUE(write_ico_file(qpath(path), create_tray_image(80.0, false)));
    const std::string second = read_bytes(path);
    EXPECT_EQ(second.size(), static_cast<std::size_t>(ICO_FILE_BYTES));
    EXPECT_NE(first, second);
    const QByteArray expected = encode_ico(ico_source_image(create_tray_image(80.0, false)));
    EXPECT_EQ(second, expected.toStdString());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(IcoFile, PlantedLinkIsReplacedAndItsTargetUntouched) {
    struct Case {
        const char* name;
        bool target_exists;
    };
    // A link to an existing file and a link to nothing are both tried. Each time the write must
    // put a regular file at the path instead of following the link, and leave the target's
    // contents, or its absence, as they were.
    for (const Case c : {Case{"link to a file", true}, Case{"dangling link", false}}) {
        SCOPED_TRACE(c.name);
        const TempDir shared;
        const TempDir victim_home;
        const fs::path victim = victim_home / "precious.txt";
        if (c.target_exists) write_bytes(victim, "keep me");
        const fs::path path = shared / TRAY_ICON_FILE_NAME;
        fs::create_symlink(victim, path);
        // Planted by another user: tests run as root, who may hand it over.
        ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);

        ASSERT_TRUE(write_ico_file(qpath(path), create_tray_image(42.0, false)));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(read_bytes(path).size(), static_cast<std::size_t>(ICO_FILE_BYTES));
        if (c.target_exists)
            EXPECT_EQ(read_bytes(victim), "keep me");
        else
            EXPECT_FALSE(fs::exists(victim));
    }
}

#ifdef _WIN32
// Windows has no per-process file size limit. Another program that holds the
// file open without sharing its deletion (an icon loader may) makes the
// replacing rename fail instead.
class WriteFailure {
public:
    // The file is opened for reading with only read sharing, so no other handle may delete it or
    // rename over it while this one lives.
    explicit WriteFailure(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << GetLastError();
    }
    ~WriteFailure() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    WriteFailure(const WriteFailure&) = delete;
    WriteFailure& operator=(const WriteFailure&) = delete;

private:
    HANDLE handle_;
};
#else
// Writing stops past a size limit that binds root as well; the signal it
// raises would end the test, so it is ignored for the duration.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, starting from the saved pair so the destructor can restore
    // it. SIGXFSZ is ignored first, so going past the limit makes the write fail instead of ending
    // the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

class WriteFailure : FileSizeLimit {
public:
    explicit WriteFailure(const fs::path&) : FileSizeLimit(1000) {} // the file needs 4286 bytes
};
#endif

TEST(IcoFile, FailedWriteLeavesTheOldFile) {
    const TempDir dir;
    const fs::path path = dir / TRAY_ICON_FILE_NAME;
    ASSERT_TRUE(write_ico_file(qpath(path), create_tray_image(33.0, false)));
    const std::string old_bytes = read_bytes(path);

    {
        // The failure lasts only for this block, so the reads below run without it.
        const WriteFailure failure(path);
        EXPECT_FALSE(write_ico_file(qpath(path), create_tray_image(66.0, false)));
    }
    // The old bytes and a single folder entry show that the failed write replaced nothing and left
    // no temporary behind.
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A null picture fails without touching the file, and so does a path whose folder does not
    // exist.
    EXPECT_FALSE(write_ico_file(qpath(path), QImage()));
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_FALSE(write_ico_file(qpath(dir / "missing" / TRAY_ICON_FILE_NAME),
                                create_tray_image(66.0, false)));
}

} // namespace
} // namespace cellora
