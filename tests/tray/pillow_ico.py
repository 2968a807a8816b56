"""Reads an icon file with Pillow, an ICO reader that shares nothing with
ours, and writes what it found: a line "width height sizes", then the
pixels as straight RGBA bytes, row by row from the top.

usage: pillow_ico.py ICO_FILE OUT_FILE
"""
import sys

from PIL import Image


def main() -> int:
    ico_path, out_path = sys.argv[1], sys.argv[2]
    with Image.open(ico_path) as image:
        if image.format != "ICO":
            print(f"not an icon: {image.format}", file=sys.stderr)
            return 1
        sizes = sorted(image.info.get("sizes", set()))
        rgba = image.convert("RGBA")
        with open(out_path, "wb") as out:
            out.write(f"{rgba.width} {rgba.height} {sizes}\n".encode())
            out.write(rgba.tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
