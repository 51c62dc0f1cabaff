#!/usr/bin/python3
"""Draws the editor's seven images and writes them as PNG files.

    /usr/bin/python3 tools/art/generate.py --out resources/img
    /usr/bin/python3 tools/art/generate.py --scale 2 --out resources/img/2x

With --scale 2 every image is drawn at twice the size (same drawing, twice the pixels each way);
each value strip is stored in parts, whose frames after the first are differences from the frame
above.

The output depends only on this code, the DejaVu font files and the library versions: every
random choice has a fixed seed and the PNGs carry no time stamp or other metadata, so running it
twice gives byte-identical files.
"""

import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import background  # noqa: E402
import bypass  # noqa: E402
import gruffo  # noqa: E402
import knob  # noqa: E402
import meters  # noqa: E402
import paint  # noqa: E402
import pngio  # noqa: E402
import slider  # noqa: E402

# file name -> (builder, expected width, expected height, channels, frames), sizes at 1x
IMAGES = {
    "background.png": (background.Image, 326, 518, 3, 1),
    "gruffo.png": (gruffo.Strip, 125, 750, 4, 6),
    "bypass.png": (bypass.Strip, 70, 82, 4, 2),
    "knob.png": (knob.Strip, 152, 15352, 4, 101),
    "reduction.png": (meters.Reduction, 9, 24139, 4, 101),
    "slider.png": (slider.Strip, 137, 6969, 4, 101),
    "volume.png": (meters.Volume, 9, 24139, 4, 101),
}


# In the 2x set, strips of at least this many frames (the value strips) are stored in parts of
# FRAMES_PER_PART frames, "knob.png", "knob-2.png", ..., each part's frames after its first as
# differences; the editor applies the same rules when it decodes them. The parts are decoded
# side by side: one 37 MB strip would take as long as all the rest of the first open.
FRAME_DELTA_MIN_FRAMES = 16
FRAMES_PER_PART = 26


def PartName(name, part):
    stem, ext = os.path.splitext(name)
    return name if part == 1 else f"{stem}-{part}{ext}"


def FrameDeltas(pixels, frames):
    """Every frame after the first as its difference (modulo 256, per channel) from the frame above.

    Neighbouring frames of a strip differ in a few pixels, which PNG's row filters cannot see
    (they look one row up, not one frame); stored as differences, the 2x knob strip takes 1 MB
    instead of 7. The editor adds them up again after decoding.
    """
    height = pixels.shape[0] // frames
    stack = pixels.reshape(frames, height, *pixels.shape[1:]).astype(np.int16)
    stack[1:] = (stack[1:] - stack[:-1]) % 256
    return stack.astype(np.uint8).reshape(pixels.shape)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder the PNG files are written to")
    parser.add_argument("--only", nargs="*", help="file names to build (default: all)")
    parser.add_argument("--scale", type=int, default=1, choices=(1, 2), help="pixels per editor pixel")
    args = parser.parse_args()
    paint.SetScale(args.scale)
    os.makedirs(args.out, exist_ok=True)
    for name, (build, width, height, channels, frames) in IMAGES.items():
        if args.only and name not in args.only:
            continue
        width, height = width * args.scale, height * args.scale
        pixels = build()
        if pixels.shape != (height, width, channels):
            sys.exit(f"{name}: built {pixels.shape}, expected {(height, width, channels)}")
        if args.scale == 1 or frames < FRAME_DELTA_MIN_FRAMES:
            pngio.WritePng(os.path.join(args.out, name), pixels)
        else:
            frameHeight = height // frames
            for part, first in enumerate(range(0, frames, FRAMES_PER_PART), start=1):
                count = min(FRAMES_PER_PART, frames - first)
                rows = pixels[first * frameHeight : (first + count) * frameHeight]
                pngio.WritePng(os.path.join(args.out, PartName(name, part)), FrameDeltas(rows, count),
                               clearTransparent=False)
        print(f"{name}: {width} x {height}")


if __name__ == "__main__":
    main()
