"""Shrinks or enlarges a PNG with Pillow's Lanczos filter, premultiplied like
our resampler, and writes the raw RGBa bytes for the comparison test.

usage: pillow_lanczos.py SOURCE.png WIDTH HEIGHT OUT.raw
"""
import sys

from PIL import Image

source, width, height, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
lanczos = getattr(Image, "Resampling", Image).LANCZOS
image = Image.open(source).convert("RGBA").convert("RGBa")
with open(out, "wb") as f:
    f.write(image.resize((width, height), lanczos).tobytes())
