#!/usr/bin/python3
"""Draws the editor's seven images and writes them as PNG files.

    /usr/bin/python3 tools/art/generate.py --out resources/img

The output depends only on this code, the DejaVu font files and the library versions: every
random choice has a fixed seed and the PNGs carry no time stamp or other metadata, so running it
twice gives byte-identical files.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import background  # noqa: E402
import bypass  # noqa: E402
import gruffo  # noqa: E402
import knob  # noqa: E402
import meters  # noqa: E402
import pngio  # noqa: E402
import slider  # noqa: E402

# file name -> (builder, expected width, expected height, channels)
IMAGES = {
    "background.png": (background.Image, 326, 518, 3),
    "gruffo.png": (gruffo.Strip, 125, 750, 4),
    "bypass.png": (bypass.Strip, 70, 82, 4),
    "knob.png": (knob.Strip, 152, 15352, 4),
    "reduction.png": (meters.Reduction, 9, 24139, 4),
    "slider.png": (slider.Strip, 137, 6969, 4),
    "volume.png": (meters.Volume, 9, 24139, 4),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder the PNG files are written to")
    parser.add_argument("--only", nargs="*", help="file names to build (default: all)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, (build, width, height, channels) in IMAGES.items():
        if args.only and name not in args.only:
            continue
        pixels = build()
        if pixels.shape != (height, width, channels):
            sys.exit(f"{name}: built {pixels.shape}, expected {(height, width, channels)}")
        pngio.WritePng(os.path.join(args.out, name), pixels)
        print(f"{name}: {width} x {height}")


if __name__ == "__main__":
    main()
