#pragma once
// The icon file that the notification area loads. One 32 x 32 entry with an
// 8-bit alpha channel, stored as a 32-bit DIB (BITMAPINFOHEADER, bottom-up
// BGRA rows, then the 1-bit AND mask). Windows reads PNG-compressed entries
// too, but only from Vista on and by its own recommendation only for the
// 256-pixel size; the DIB form is what every icon loader, LoadImage with
// LR_LOADFROMFILE included, has always read for the small sizes.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace cellora {

inline constexpr int ICO_SIZE = 32;
inline constexpr const char* TRAY_ICON_FILE_NAME = "cellora_tray.ico";

// Byte sizes of the container's parts for the one 32 x 32 entry.
inline constexpr int ICO_DIR_BYTES = 6;
inline constexpr int ICO_ENTRY_BYTES = 16;
inline constexpr int ICO_HEADER_BYTES = 40;
inline constexpr int ICO_PIXEL_BYTES = ICO_SIZE * ICO_SIZE * 4;
// One bit a pixel, each row padded to 32 bits.
inline constexpr int ICO_MASK_BYTES = ICO_SIZE * ((ICO_SIZE + 31) / 32) * 4;
inline constexpr int ICO_FILE_BYTES =
    ICO_DIR_BYTES + ICO_ENTRY_BYTES + ICO_HEADER_BYTES + ICO_PIXEL_BYTES + ICO_MASK_BYTES;

// The tray picture at icon size: Lanczos-3 down to 32 x 32, straight alpha
// (Format_ARGB32). A null picture gives a null image.
QImage ico_source_image(const QImage& picture);

// The whole ICO file for a 32 x 32 image (any format; converted to straight
// alpha). Empty for a null image or any other size.
QByteArray encode_ico(const QImage& image);

// "cellora_tray.ico" in the user's own runtime folder
// (platform::user_runtime_dir): a fixed name in a folder that other users
// share could already be theirs, and our rename over it would then fail for
// good. Empty when there is no such folder.
QString default_tray_icon_path();

// ico_source_image, encode_ico and platform::replace_file in one step. On any
// failure the old file stays as it was and false is returned.
bool write_ico_file(const QString& path, const QImage& picture);

} // namespace cellora
