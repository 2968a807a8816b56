#!/usr/bin/env python3
"""Draws the program's icon file from the logo: make_ico.py LOGO.png OUT.ico

One entry for every size at which Windows shows a program's icon (16 to 48
in lists, menus and the title bar at 100 % to 300 % scaling, 64 and 256 in
Explorer's large views), each resampled from the logo with Lanczos. The small
entries are 32-bit bitmaps with their AND mask, which every icon loader reads;
the 256 one is PNG-compressed, as Windows itself stores that size.
"""
import io
import struct
import sys

from PIL import Image

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def bitmap_entry(image):
    width, height = image.size
    # BITMAPINFOHEADER: twice the height, for the colour rows and the mask rows.
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = image.tobytes("raw", "BGRA", 0, -1)  # bottom-up rows
    alpha = image.getchannel("A")
    mask_row_bytes = (width + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(height)):
        row = bytearray(mask_row_bytes)
        for x in range(width):
            if alpha.getpixel((x, y)) == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + colour + bytes(mask)


def png_entry(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_ico.py LOGO.png OUT.ico")
    logo = Image.open(sys.argv[1]).convert("RGBA")
    if logo.width != logo.height or logo.width < max(SIZES):
        sys.exit(f"make_ico.py: the logo must be square and at least {max(SIZES)} pixels")
    entries = []
    for size in SIZES:
        image = logo if logo.width == size else logo.resize((size, size), Image.Resampling.LANCZOS)
        entries.append((size, png_entry(image) if size >= 256 else bitmap_entry(image)))

    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    data = b""
    for size, blob in entries:
        # A width or height of 0 stands for 256.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        data += blob
    with open(sys.argv[2], "wb") as out:
        out.write(directory + data)


if __name__ == "__main__":
    main()
