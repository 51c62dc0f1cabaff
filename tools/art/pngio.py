"""Deterministic PNG encoding and conversion from cairo surfaces.

The encoder writes only IHDR, IDAT and IEND: no time stamp, gamma or text chunk, so the same
pixels always give the same bytes. Each row gets the PNG filter with the smallest sum of absolute
signed residuals (the usual heuristic), and the stream is deflated at level 9.
"""

import struct
import zlib

import numpy as np


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _filtered_rows(pixels):
    """Returns the filtered scanlines, each prefixed with its filter type byte."""
    height, width, channels = pixels.shape
    raw = pixels.reshape(height, width * channels).astype(np.int16)
    left = np.zeros_like(raw)
    left[:, channels:] = raw[:, :-channels]
    up = np.zeros_like(raw)
    up[1:, :] = raw[:-1, :]
    upLeft = np.zeros_like(raw)
    upLeft[1:, channels:] = raw[:-1, :-channels]

    # Paeth predictor: whichever of left, up, up-left is closest to left + up - up-left.
    estimate = left + up - upLeft
    pa = np.abs(estimate - left)
    pb = np.abs(estimate - up)
    pc = np.abs(estimate - upLeft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upLeft))

    candidates = np.stack(
        [raw, raw - left, raw - up, raw - ((left + up) >> 1), raw - paeth]
    ).astype(np.uint8)
    # Cost of a row: the residuals read as signed bytes, summed in magnitude.
    cost = np.abs(candidates.view(np.int8).astype(np.int32)).sum(axis=2)
    best = np.argmin(cost, axis=0)
    chosen = candidates[best, np.arange(height), :]
    out = np.empty((height, width * channels + 1), dtype=np.uint8)
    out[:, 0] = best
    out[:, 1:] = chosen
    return out.tobytes()


def WritePng(path, pixels, clearTransparent=True):
    """Writes an 8-bit RGB (H x W x 3) or RGBA (H x W x 4) uint8 array as a PNG file.

    clearTransparent=False keeps the array as it is, for arrays that are not pictures (frame
    differences, where alpha 0 means "unchanged", not "invisible")."""
    pixels = np.ascontiguousarray(pixels, dtype=np.uint8)
    height, width, channels = pixels.shape
    colourType = {3: 2, 4: 6}[channels]
    if channels == 4 and clearTransparent:
        # Colour under full transparency is invisible; zero it so it compresses away.
        pixels = pixels.copy()
        pixels[pixels[:, :, 3] == 0] = 0
    header = struct.pack(">IIBBBBB", width, height, 8, colourType, 0, 0, 0)
    compressor = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    data = compressor.compress(_filtered_rows(pixels)) + compressor.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", header))
        f.write(_chunk(b"IDAT", data))
        f.write(_chunk(b"IEND", b""))


def SurfaceToRgba(surface):
    """Cairo ARGB32 (premultiplied, BGRA in memory on little-endian hosts) -> straight RGBA uint8."""
    surface.flush()
    width, height, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(height, stride)[:, : width * 4]
    bgra = buf.reshape(height, width, 4).astype(np.float64)
    alpha = bgra[:, :, 3:4]
    safe = np.where(alpha > 0, alpha, 1.0)
    rgb = np.clip(np.floor(bgra[:, :, 2::-1] * 255.0 / safe + 0.5), 0, 255)
    rgb = np.where(alpha > 0, rgb, 0)
    return np.concatenate([rgb, alpha], axis=2).astype(np.uint8)


def RgbaToSurface(rgba):
    """Straight RGBA uint8 -> new cairo ARGB32 surface (premultiplied)."""
    import cairo

    height, width, _ = rgba.shape
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    stride = surface.get_stride()
    a = rgba[:, :, 3:4].astype(np.float64) / 255.0
    premul = np.floor(rgba[:, :, :3].astype(np.float64) * a + 0.5)
    bgra = np.concatenate([premul[:, :, ::-1], rgba[:, :, 3:4]], axis=2).astype(np.uint8)
    buf = np.zeros((height, stride), dtype=np.uint8)
    buf[:, : width * 4] = bgra.reshape(height, width * 4)
    surface.get_data()[:] = buf.tobytes()
    surface.mark_dirty()
    # The array holds pixels at the image scale; drawing on the surface stays in editor pixels.
    import paint

    surface.set_device_scale(paint.SCALE, paint.SCALE)
    return surface
