"""Small drawing helpers shared by the image modules: shapes, text masks, glow strokes.

Text goes through Pillow with fixed font files (never through fontconfig), so the output does not
depend on which fonts the machine happens to prefer.
"""

import math

import cairo
import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONT_SANS = FONT_DIR + "DejaVuSans.ttf"
FONT_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
FONT_CONDENSED_BOLD = FONT_DIR + "DejaVuSansCondensed-Bold.ttf"
FONT_CONDENSED = FONT_DIR + "DejaVuSansCondensed.ttf"

AMBER = (230 / 255, 165 / 255, 18 / 255)

_fonts = {}

# Pixels per editor pixel the images are drawn at: 1 for the 1x set, 2 for the set drawn at twice
# the size. Every drawing function works in editor pixels; surfaces carry the scale as cairo's
# device scale, so shapes, strokes and text are drawn at the higher resolution, not enlarged.
SCALE = 1


def SetScale(scale):
    global SCALE
    SCALE = scale


def Font(path, sizePx):
    key = (path, sizePx)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, sizePx)
    return _fonts[key]


def Rgb(r, g, b, a=1.0):
    return (r / 255.0, g / 255.0, b / 255.0, a)


def RoundedRect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


class TextMask:
    """Anti-aliased coverage of one line of text, with optional extra letter spacing.

    `left`/`top` are where the mask's origin lands relative to the requested pen position; the
    ink box is what `width` and `capTop`/`baseline` describe.
    """

    def __init__(self, text, fontPath, sizePx, spacingPx=0.0):
        # The mask is rendered at the image scale; its metrics are kept in editor pixels.
        scale = SCALE
        font = Font(fontPath, sizePx * scale)
        spacingPx *= scale
        ascent, descent = font.getmetrics()
        advance = [font.getlength(text[:i]) + i * spacingPx for i in range(len(text) + 1)]
        inkWidth = advance[-1] - spacingPx if text else 0.0
        self.width = inkWidth / scale
        pad = 4 * scale
        w = int(math.ceil(inkWidth)) + 2 * pad
        h = ascent + descent + 2 * pad
        image = Image.new("L", (w, h), 0)
        draw = ImageDraw.Draw(image)
        for i, ch in enumerate(text):
            draw.text((pad + advance[i], pad), ch, font=font, fill=255)
        self.pad = pad / scale
        self.ascent = ascent / scale
        self.coverage = np.array(image, dtype=np.uint8)
        # Cap height from the ink of "H" so callers can place letters by their visible top.
        bbox = font.getbbox("H")
        self.capTop = bbox[1] / scale
        self.baseline = ascent / scale
        self.surface = _A8Surface(self.coverage, scale)

    def Paint(self, ctx, x, y, rgba):
        """Paints with the ink's left edge at x and the baseline at y."""
        ctx.save()
        ctx.set_source_rgba(*rgba)
        ctx.mask_surface(self.surface, x - self.pad, y - self.baseline - self.pad)
        ctx.restore()


def _A8Surface(coverage, scale=1):
    h, w = coverage.shape
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, w)
    buf = np.zeros((h, stride), dtype=np.uint8)
    buf[:, :w] = coverage
    data = bytearray(buf.tobytes())
    # pycairo keeps a reference to `data` for as long as the surface lives.
    surface = cairo.ImageSurface.create_for_data(data, cairo.FORMAT_A8, w, h, stride)
    surface.set_device_scale(scale, scale)
    return surface


def Text(ctx, text, x, y, sizePx, rgba, fontPath=FONT_CONDENSED_BOLD, spacingPx=0.0, align="left"):
    """Draws text with the baseline at y; align 'left', 'centre' or 'right' relative to x."""
    mask = TextMask(text, fontPath, sizePx, spacingPx)
    if align == "centre":
        x -= mask.width / 2.0
    elif align == "right":
        x -= mask.width
    mask.Paint(ctx, round(x), round(y), rgba)
    return mask


def EngravedText(ctx, text, x, y, sizePx, rgba, fontPath=FONT_CONDENSED_BOLD, spacingPx=0.0, align="left"):
    """Text cut into a dark panel: a dark shadow above-left, a faint highlight below-right."""
    mask = TextMask(text, fontPath, sizePx, spacingPx)
    if align == "centre":
        x -= mask.width / 2.0
    elif align == "right":
        x -= mask.width
    x, y = round(x), round(y)
    mask.Paint(ctx, x, y - 1, (0, 0, 0, 0.65))
    mask.Paint(ctx, x, y + 1, (1, 0.92, 0.8, 0.07))
    mask.Paint(ctx, x, y, rgba)
    return mask


def GlowStroke(ctx, rgb, widths_alphas):
    """Strokes the current path several times, wide and faint first, to fake a soft glow."""
    path = ctx.copy_path()
    for width, alpha in widths_alphas:
        ctx.new_path()
        ctx.append_path(path)
        ctx.set_line_width(width)
        ctx.set_source_rgba(rgb[0], rgb[1], rgb[2], alpha)
        ctx.stroke()
    ctx.new_path()


def ClockPoint(cx, cy, radius, clockDeg):
    """Point at `radius` from the centre, `clockDeg` degrees clockwise from 12 o'clock."""
    a = math.radians(clockDeg)
    return cx + radius * math.sin(a), cy - radius * math.cos(a)


def ClockToCairo(clockDeg):
    """Cairo measures angles from +x, clockwise on screen; clock angles start at 12 o'clock."""
    return math.radians(clockDeg - 90.0)


def NewSurface(w, h):
    """A w x h surface in editor pixels, SCALE times as many pixels each way."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w * SCALE, h * SCALE)
    surface.set_device_scale(SCALE, SCALE)
    return surface, cairo.Context(surface)
