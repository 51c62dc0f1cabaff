#!/usr/bin/python3
"""Draws the editor's images and writes them as the PNG files the image manifest lists.

    /usr/bin/python3 tools/art/generate.py            # every image at every scale
    /usr/bin/python3 tools/art/generate.py --only knob.png --scale 2

The manifest (resources/images.json) says which images there are, their frame sizes and frame
counts, the function of this folder that draws each, the scales they are drawn at and how they
are stored; this tool and the build both read it. An image with frameDeltas stores every frame
after its first as its difference from the frame above, in parts of framesPerPart frames; the
editor adds the differences up again after decoding.

Every file is then recompressed losslessly with zopflipng (Debian package zopfli), which packs
the same pixels into fewer bytes than zlib can. The build never runs this tool: the files are
committed.

The output depends only on this code, the DejaVu font files and the tool versions: every random
choice has a fixed seed and the PNGs carry no time stamp or other metadata, so running it twice
gives byte-identical files.
"""

import argparse
import concurrent.futures
import importlib
import json
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import paint  # noqa: E402
import pngio  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MANIFEST = os.path.join(ROOT, "resources", "images.json")
IMAGE_DIR = os.path.join(ROOT, "resources", "img")


def Builder(image):
    """The function that draws the whole strip of a manifest's image at the current scale: the one
    its "draw" names (module.Function, a module of this folder)."""
    module, function = image["draw"].rsplit(".", 1)
    return getattr(importlib.import_module(module), function)


def ReadManifest():
    with open(MANIFEST) as f:
        return json.load(f)


def StoredParts(manifest, image, folder):
    """(file name below img/, first frame, frame count) of each file the image is stored in."""
    frames = image["frames"]
    perPart = manifest["framesPerPart"] if image["frameDeltas"] else frames
    stem = os.path.splitext(image["file"])[0]
    parts = []
    for part, first in enumerate(range(0, frames, perPart), start=1):
        name = image["file"] if part == 1 else f"{stem}-{part}.png"
        parts.append((folder + name, first, min(perPart, frames - first)))
    return parts


def FrameDeltas(pixels, frames):
    """Every frame after the first as its difference (modulo 256, per channel) from the frame above.

    Neighbouring frames of a strip differ in a few pixels, which PNG's row filters cannot see
    (they look one row up, not one frame); stored as differences, the 2x knob strip takes a
    seventh of its bytes.
    """
    height = pixels.shape[0] // frames
    stack = pixels.reshape(frames, height, *pixels.shape[1:]).astype(np.int16)
    stack[1:] = (stack[1:] - stack[:-1]) % 256
    return stack.astype(np.uint8).reshape(pixels.shape)


def LoadPicture(folder, name, scale=1):
    """The picture of image `name` ("knob.png") as stored below `folder` (resources/img) at `scale`:
    its files joined and the frame differences added up; an H x W x 4 uint8 array."""
    from PIL import Image

    manifest = ReadManifest()
    image = next(i for i in manifest["images"] if i["file"] == name)
    scaleFolder = next(s["folder"] for s in manifest["scales"] if s["factor"] == scale)
    parts = [np.array(Image.open(os.path.join(folder, fileName)).convert("RGBA"))
             for fileName, _, _ in StoredParts(manifest, image, scaleFolder)]
    pixels = np.concatenate(parts)
    if image["frameDeltas"]:
        frames = image["frames"]
        stack = pixels.reshape(frames, pixels.shape[0] // frames, *pixels.shape[1:]).astype(np.int64)
        pixels = (np.cumsum(stack, axis=0) % 256).astype(np.uint8).reshape(pixels.shape)
    return pixels


def Recompress(path):
    """Packs the file as tightly as zopflipng can, pixels unchanged (it may pick another colour type
    or palette; the editor's decoder turns every form into the same RGBA)."""
    packed = path + ".zopfli"
    subprocess.run(["zopflipng", "-y", "-m", path, packed], check=True, stdout=subprocess.DEVNULL)
    os.replace(packed, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=IMAGE_DIR, help="folder the files are written to (default: resources/img)")
    parser.add_argument("--only", nargs="*", help="image file names to build (default: all)")
    parser.add_argument("--scale", type=int, help="only this scale (default: every scale of the manifest)")
    parser.add_argument("--no-recompress", action="store_true", help="skip zopflipng (for a quick look)")
    args = parser.parse_args()
    if not args.no_recompress and not shutil.which("zopflipng"):
        sys.exit("zopflipng not found: install Debian's zopfli package (scripts/bootstrap does)")

    manifest = ReadManifest()
    written = []
    for scale in manifest["scales"]:
        factor = scale["factor"]
        if args.scale and factor != args.scale:
            continue
        paint.SetScale(factor)
        for image in manifest["images"]:
            name = image["file"]
            if args.only and name not in args.only:
                continue
            frames = image["frames"]
            width, frameHeight = image["width"] * factor, image["height"] * factor
            pixels = Builder(image)()
            expected = (frameHeight * frames, width, image["channels"])
            if pixels.shape != expected:
                sys.exit(f"{name}: built {pixels.shape}, expected {expected}")
            if image["frameDeltas"]:
                # Differences over the whole strip, the first frame of a later part included: the
                # parts are decoded side by side and the differences added up once they are joined.
                pixels = FrameDeltas(pixels, frames)
            for fileName, first, count in StoredParts(manifest, image, scale["folder"]):
                path = os.path.join(args.out, fileName)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                rows = pixels[first * frameHeight : (first + count) * frameHeight]
                # Differences are no picture: alpha 0 there means "unchanged", not "invisible".
                pngio.WritePng(path, rows, clearTransparent=not image["frameDeltas"])
                written.append(path)
            print(f"{scale['folder']}{name}: {width} x {frameHeight * frames}")
    if not args.no_recompress:
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(os.cpu_count() or 1, 6)) as pool:
            list(pool.map(Recompress, written))


if __name__ == "__main__":
    main()
