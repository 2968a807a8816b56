/*
 * Builds and writes the tray's icon file. A picture is resampled to 32 x 32 straight-alpha pixels,
 * encoded in memory as a one-entry ICO, and only then handed to platform::replace_file at a path
 * in the user's runtime folder. encode_ico writes every field little-endian through put_u16 and
 * put_u32, and it rejects any image that is not already 32 x 32, so write_ico_file runs
 * ico_source_image first. A failed folder lookup or file replacement comes back as an empty path
 * or false.
 */
#include "tray/ico_file.h"

#include "platform/replace_file.h"
#include "platform/user_folders.h"
#include "widgets/lanczos.h"

#include <QDir>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace cellora {

namespace {

// Little-endian, the byte order of every ICO and BMP field: 0x1234 goes out as 0x34, then 0x12.
void put_u16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

// Low half first, so 4264 (0x000010A8) is written as A8 10 00 00.
void put_u32(QByteArray& out, std::uint32_t value) {
    put_u16(out, static_cast<std::uint16_t>(value & 0xffff));
    put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

// Goes through UTF-16 so the path keeps characters outside the local 8-bit encoding.
std::filesystem::path to_fs_path(const QString& path) {
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

} // namespace

QImage ico_source_image(const QImage& picture) {
    if (picture.isNull()) return {};
    return lanczos_resized(picture, QSize(ICO_SIZE, ICO_SIZE))
        .convertToFormat(QImage::Format_ARGB32);
}

QByteArray encode_ico(const QImage& image) {
    // The fixed byte counts in the headers hold only for 32 x 32, so every non-empty result is
    // ICO_FILE_BYTES = 22 + 40 + 4096 + 128 = 4286 bytes.
    if (image.isNull() || image.size() != QSize(ICO_SIZE, ICO_SIZE)) return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);

    QByteArray out;
    out.reserve(ICO_FILE_BYTES);
    // ICONDIR: reserved, type 1 (icon), one entry.
    put_u16(out, 0);
    put_u16(out, 1);
    put_u16(out, 1);
    // ICONDIRENTRY: width, height, no palette, reserved, planes, bits, size, offset.
    out.append(static_cast<char>(ICO_SIZE));
    out.append(static_cast<char>(ICO_SIZE));
    out.append('\0');
    out.append('\0');
    put_u16(out, 1);
    put_u16(out, 32);
    // The image data's size: 40 + 4096 + 128 = 4264.
    put_u32(out, ICO_HEADER_BYTES + ICO_PIXEL_BYTES + ICO_MASK_BYTES);
    // The image data starts after the 6-byte directory and the one 16-byte entry, at offset 22.
    put_u32(out, ICO_DIR_BYTES + ICO_ENTRY_BYTES);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    put_u32(out, ICO_HEADER_BYTES);
    put_u32(out, ICO_SIZE);
    // 64 rows: the 32 colour rows, then the 32 mask rows.
    put_u32(out, 2 * ICO_SIZE);
    put_u16(out, 1);
    put_u16(out, 32);
    put_u32(out, 0); // BI_RGB
    put_u32(out, ICO_PIXEL_BYTES + ICO_MASK_BYTES);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);

    // Rows bottom-up, each pixel B, G, R, A with straight alpha.
    for (int y = ICO_SIZE - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < ICO_SIZE; ++x) {
            out.append(static_cast<char>(qBlue(row[x])));
            out.append(static_cast<char>(qGreen(row[x])));
            out.append(static_cast<char>(qRed(row[x])));
            out.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    // The AND mask only matters to loaders that ignore the alpha channel:
    // a set bit marks a fully transparent pixel.
    constexpr int MASK_ROW_BYTES = ICO_MASK_BYTES / ICO_SIZE;
    // Each row takes 4 mask bytes. Pixel x sets bit 7 - x % 8 of byte x / 8, so x = 9 sets 0x40 in
    // byte 1.
    for (int y = ICO_SIZE - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        QByteArray mask_row(MASK_ROW_BYTES, '\0');
        for (int x = 0; x < ICO_SIZE; ++x) {
            if (qAlpha(row[x]) == 0)
                mask_row[x / 8] = static_cast<char>(mask_row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(mask_row);
    }
    return out;
}

QString default_tray_icon_path() {
    try {
        const auto path = platform::user_runtime_dir() / TRAY_ICON_FILE_NAME;
        return QString::fromStdU16String(path.u16string());
    } catch (const std::system_error&) {
        return {};
    }
}

bool write_ico_file(const QString& path, const QImage& picture) {
    // A null picture gives a null source image, which encode_ico turns into empty bytes, so
    // nothing is written.
    const QByteArray bytes = encode_ico(ico_source_image(picture));
    if (bytes.isEmpty() || path.isEmpty()) return false;
    try {
        platform::replace_file(to_fs_path(path), std::string_view(bytes.constData(), bytes.size()));
        return true;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}

} // namespace cellora
