"""Gruffo, the mascot: six frames of 125 x 125, a shaggy little horned creature.

Frame 1 is relaxed: soft smile, easy half-lidded eyes. Each later frame squashes him a little more,
as if the compressor were pressing down on his head: the brows knit, the eyes narrow and finally
screw shut, the mouth turns into a clenched grin, the cheeks flush and a bead of sweat appears.
The fur outline uses a fixed seed, so it is the same in every frame and in every build.
"""

import math

import cairo
import numpy as np

import paint
import pngio

SIZE = 125
FRAMES = 6

FUR = (0.50, 0.35, 0.24)
FUR_LIGHT = (0.68, 0.50, 0.34)
FUR_DARK = (0.27, 0.17, 0.11)
MUZZLE = (0.86, 0.72, 0.55)
HORN = (0.90, 0.84, 0.70)

CX = 62.5
CHIN_Y = 114.0  # the squash is anchored here: he is pressed down, not shrunk
HEAD_CY = 70.0
HEAD_R = 39.0

_rng = np.random.default_rng(102)
_TUFTS = 46
_TUFT_LEN = _rng.uniform(3.5, 7.5, _TUFTS)
_TUFT_JITTER = _rng.uniform(-0.25, 0.25, _TUFTS)


def _FurPath(ctx, cx, cy, r, grow=0.0):
    """A round head with shaggy tufts: spikes joined by curves, longer on the top and sides."""
    points = []
    for i in range(_TUFTS):
        a = 2 * math.pi * (i + _TUFT_JITTER[i]) / _TUFTS
        lengthScale = 0.55 + 0.45 * (0.5 - 0.5 * math.sin(a))  # shorter tufts under the chin
        tip = r + grow + _TUFT_LEN[i] * lengthScale
        valley = r + grow - 1.5
        am = a + math.pi / _TUFTS
        points.append(((cx + tip * math.cos(a), cy + tip * math.sin(a)),
                       (cx + valley * math.cos(am), cy + valley * math.sin(am)), a, am))
    ctx.new_path()
    first = points[0][1]
    ctx.move_to(*first)
    for i in range(1, _TUFTS + 1):
        tipPt = points[i % _TUFTS][0]
        valleyPt = points[i % _TUFTS][1]
        prevValley = points[(i - 1) % _TUFTS][1]
        ctx.curve_to(prevValley[0] * 0.6 + tipPt[0] * 0.4, prevValley[1] * 0.6 + tipPt[1] * 0.4,
                     tipPt[0], tipPt[1], tipPt[0], tipPt[1])
        ctx.curve_to(tipPt[0], tipPt[1], valleyPt[0] * 0.6 + tipPt[0] * 0.4, valleyPt[1] * 0.6 + tipPt[1] * 0.4,
                     valleyPt[0], valleyPt[1])
    ctx.close_path()


def _Horn(ctx, side):
    """A short ivory horn curling outwards from the top of the head (side -1 left, +1 right)."""
    bx, by = CX + side * 19.0, HEAD_CY - 30.0
    ctx.new_path()
    ctx.move_to(bx - side * 6.5, by + 5)
    ctx.curve_to(bx - side * 5, by - 8, bx + side * 6, by - 19, bx + side * 17, by - 17)
    ctx.curve_to(bx + side * 9, by - 12, bx + side * 6, by - 4, bx + side * 6.5, by + 5)
    ctx.close_path()
    g = cairo.LinearGradient(bx - side * 6, by, bx + side * 14, by - 16)
    g.add_color_stop_rgb(0.0, *[c * 0.75 for c in HORN])
    g.add_color_stop_rgb(0.5, *HORN)
    g.add_color_stop_rgb(1.0, 0.98, 0.95, 0.86)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(0.25, 0.18, 0.12, 0.9)
    ctx.stroke()
    for t in (0.3, 0.5, 0.7):  # growth rings
        x = bx + side * (-4 + 14 * t)
        y = by + 2 - 16 * t
        ctx.move_to(x - side * 2.5, y - 3.5 + 2 * t)
        ctx.line_to(x + side * 2.5, y + 3 - 2 * t)
        ctx.set_line_width(0.8)
        ctx.set_source_rgba(0.45, 0.36, 0.25, 0.6)
        ctx.stroke()


def _Ear(ctx, side):
    ex, ey = CX + side * 41.0, HEAD_CY - 6.0
    ctx.new_path()
    ctx.move_to(ex - side * 6, ey - 8)
    ctx.curve_to(ex + side * 6, ey - 12, ex + side * 14, ey - 6, ex + side * 15, ey - 2)
    ctx.curve_to(ex + side * 10, ey + 6, ex, ey + 7, ex - side * 6, ey + 5)
    ctx.close_path()
    ctx.set_source_rgb(*FUR)
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*FUR_DARK)
    ctx.stroke()
    ctx.move_to(ex - side * 2, ey - 5)
    ctx.curve_to(ex + side * 5, ey - 7, ex + side * 10, ey - 3, ex + side * 11, ey - 1)
    ctx.curve_to(ex + side * 7, ey + 3, ex + side * 1, ey + 3, ex - side * 2, ey + 2)
    ctx.close_path()
    ctx.set_source_rgb(0.78, 0.52, 0.46)
    ctx.fill()


def _FurShade(darken=1.0):
    """The head's fur colour, lit from the upper left; eyelids use it too so they blend in."""
    g = cairo.RadialGradient(CX - 12, HEAD_CY - 18, 4, CX, HEAD_CY, HEAD_R + 8)
    g.add_color_stop_rgb(0.0, *[c * darken for c in FUR_LIGHT])
    g.add_color_stop_rgb(0.6, *[c * darken for c in FUR])
    g.add_color_stop_rgb(1.0, *[c * 0.7 * darken for c in FUR])
    return g


def _Head(ctx):
    # Soft shadow under him.
    ctx.save()
    ctx.translate(CX + 1, CHIN_Y + 5)
    ctx.scale(1.0, 0.22)
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 40)
    g.add_color_stop_rgba(0.0, 0, 0, 0, 0.55)
    g.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
    ctx.arc(0, 0, 40, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()

    _FurPath(ctx, CX, HEAD_CY, HEAD_R, grow=1.2)
    ctx.set_source_rgb(*FUR_DARK)
    ctx.fill()
    _FurPath(ctx, CX, HEAD_CY, HEAD_R)
    ctx.set_source(_FurShade())
    ctx.fill()
    # Fur strands: short strokes following the head's shape.
    rng = np.random.default_rng(7)
    for _ in range(140):
        a = rng.uniform(0, 2 * math.pi)
        rr = HEAD_R * math.sqrt(rng.uniform(0.35, 0.95))
        x = CX + rr * math.cos(a)
        y = HEAD_CY + rr * math.sin(a)
        dx, dy = math.cos(a) * 3.2, math.sin(a) * 3.2
        ctx.move_to(x, y)
        ctx.line_to(x + dx, y + dy)
        ctx.set_line_width(0.9)
        if rng.uniform() < 0.5:
            ctx.set_source_rgba(*FUR_DARK, 0.35)
        else:
            ctx.set_source_rgba(*FUR_LIGHT, 0.45)
        ctx.stroke()


def _Eye(ctx, ex, ey, side, s, frame):
    rx, ry = 8.5, 9.0
    if frame == FRAMES:
        # Screwed shut: a tight chevron with creases.
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.move_to(ex - side * 7, ey - 5)
        ctx.line_to(ex + side * 5, ey + 0.5)
        ctx.line_to(ex - side * 7, ey + 5)
        ctx.set_line_width(2.8)
        ctx.set_source_rgb(0.12, 0.07, 0.05)
        ctx.stroke()
        for k in (-1, 1):
            ctx.move_to(ex + side * 8, ey + k * 4)
            ctx.line_to(ex + side * 11, ey + k * 6.5)
            ctx.set_line_width(1.1)
            ctx.set_source_rgba(0.2, 0.12, 0.08, 0.7)
            ctx.stroke()
        return
    openness = [0.62, 0.55, 0.45, 0.33, 0.18][frame - 1]
    ctx.save()
    ctx.translate(ex, ey)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.save()
    ctx.clip_preserve()
    ctx.set_source_rgb(0.98, 0.96, 0.9)
    ctx.fill()
    # Pupil: looks slightly inwards and down as he strains.
    px = ex - side * (1.0 + 1.5 * s)
    py = ey + 1.0 + 1.5 * s
    ctx.arc(px, py, 5.2, 0, 2 * math.pi)
    ctx.set_source_rgb(0.36, 0.22, 0.1)
    ctx.fill()
    ctx.arc(px, py, 3.4, 0, 2 * math.pi)
    ctx.set_source_rgb(0.06, 0.04, 0.03)
    ctx.fill()
    ctx.arc(px - 1.6, py - 1.8, 1.3, 0, 2 * math.pi)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    ctx.restore()
    # Lids are clipped to a slightly larger ellipse than the white, so that no light rim of the
    # white's anti-aliased edge shows around a closed eye.
    ctx.save()
    ctx.save()
    ctx.translate(ex, ey)
    ctx.scale(rx + 1.3, ry + 1.3)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.clip()
    # Upper lid comes down; the lower lid rises a little as he squints.
    lidY = ey - ry + 2 * ry * (1 - openness) * 0.8
    tilt = side * 2.5 * s  # inner corner lower
    ctx.move_to(ex - rx - 2, lidY - tilt)
    ctx.line_to(ex + rx + 2, lidY + tilt)
    ctx.line_to(ex + rx + 2, ey - ry - 3)
    ctx.line_to(ex - rx - 2, ey - ry - 3)
    ctx.close_path()
    ctx.set_source(_FurShade(0.96))
    ctx.fill()
    lowY = ey + ry - 2 - 5.0 * s
    ctx.move_to(ex - rx - 2, lowY)
    ctx.curve_to(ex - 3, lowY - 1.5, ex + 3, lowY - 1.5, ex + rx + 2, lowY)
    ctx.line_to(ex + rx + 2, ey + ry + 3)
    ctx.line_to(ex - rx - 2, ey + ry + 3)
    ctx.close_path()
    ctx.set_source(_FurShade())
    ctx.fill()
    ctx.restore()
    # Outline of the visible part of the eye, below the lid.
    ctx.save()
    ctx.move_to(ex - rx - 3, lidY - tilt)
    ctx.line_to(ex + rx + 3, lidY + tilt)
    ctx.line_to(ex + rx + 3, ey + ry + 3)
    ctx.line_to(ex - rx - 3, ey + ry + 3)
    ctx.close_path()
    ctx.clip()
    ctx.save()
    ctx.translate(ex, ey)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_line_width(1.1)
    ctx.set_source_rgba(*FUR_DARK, 0.8)
    ctx.stroke()
    ctx.restore()
    # Lid line.
    ctx.move_to(ex - rx - 0.5, lidY - tilt)
    ctx.line_to(ex + rx + 0.5, lidY + tilt)
    ctx.set_line_width(1.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgb(0.16, 0.1, 0.07)
    ctx.stroke()


def _Brow(ctx, ex, ey, side, s):
    """Bushy brow: raised and easy when relaxed, knitted low towards the nose when squeezed."""
    inner = (ex - side * 10.0, ey - 12.5 + 7.0 * s)
    outer = (ex + side * 11.0, ey - 14.0 - 1.0 * s)
    mid = ((inner[0] + outer[0]) / 2, min(inner[1], outer[1]) - 3.5 + 1.5 * s)
    for width, colour in ((7.5, FUR_DARK), (4.0, (0.36, 0.24, 0.16))):
        ctx.move_to(*inner)
        ctx.curve_to(mid[0] - side * 3, mid[1], mid[0] + side * 3, mid[1], *outer)
        ctx.set_line_width(width + 2.0 * s)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgb(*colour)
        ctx.stroke()
    # A few stray hairs make it shaggy.
    for k in range(4):
        t = (k + 0.5) / 4
        x = inner[0] + (outer[0] - inner[0]) * t
        y = inner[1] + (outer[1] - inner[1]) * t - 2.5
        ctx.move_to(x, y)
        ctx.line_to(x + side * 2.5, y - 3.0)
        ctx.set_line_width(1.2)
        ctx.set_source_rgb(*FUR_DARK)
        ctx.stroke()


def _Muzzle(ctx, s):
    ctx.save()
    ctx.translate(CX, 86.0)
    ctx.scale(25.0 + 2 * s, 16.5)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    g = cairo.RadialGradient(CX - 5, 80, 2, CX, 86, 26)
    g.add_color_stop_rgb(0.0, 0.94, 0.83, 0.67)
    g.add_color_stop_rgb(1.0, *MUZZLE)
    ctx.set_source(g)
    ctx.fill()
    # Blush.
    for side in (-1, 1):
        ctx.save()
        ctx.translate(CX + side * 27, 82)
        ctx.scale(7.5, 4.5)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0.9, 0.3, 0.25, 0.18 + 0.42 * s)
        ctx.fill()


def _Nose(ctx, s):
    y = 76.5 + 1.0 * s
    ctx.move_to(CX - 7.5, y - 2.5)
    ctx.curve_to(CX - 7.5, y - 6, CX + 7.5, y - 6, CX + 7.5, y - 2.5)
    ctx.curve_to(CX + 7.5, y + 1.5, CX + 2, y + 4.5, CX, y + 4.5)
    ctx.curve_to(CX - 2, y + 4.5, CX - 7.5, y + 1.5, CX - 7.5, y - 2.5)
    ctx.close_path()
    ctx.set_source_rgb(0.16, 0.1, 0.08)
    ctx.fill()
    ctx.save()
    ctx.translate(CX - 2.5, y - 3.2)
    ctx.scale(2.6, 1.3)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.fill()


def _Mouth(ctx, s, frame):
    y = 91.0
    half = 10.0 + 5.0 * s
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    teeth = [0.0, 0.0, 2.5, 4.0, 5.5, 6.5][frame - 1]
    smile = [7.0, 4.0, 1.0, -0.5, -1.5, -2.0][frame - 1]
    if teeth == 0.0:
        ctx.move_to(CX - half, y - 2)
        ctx.curve_to(CX - half / 2, y + smile, CX + half / 2, y + smile, CX + half, y - 2)
        ctx.set_line_width(2.2)
        ctx.set_source_rgb(0.22, 0.12, 0.08)
        ctx.stroke()
        # Two little fangs poke up from the lower lip: gruff, but friendly.
        for side in (-1, 1):
            fx = CX + side * half * 0.55
            fy = y + smile * 0.62 - 1.0
            ctx.move_to(fx - 1.8, fy + 0.6)
            ctx.line_to(fx + side * 0.3, fy - 3.6)
            ctx.line_to(fx + 1.8, fy + 0.6)
            ctx.close_path()
            ctx.set_source_rgb(0.98, 0.96, 0.9)
            ctx.fill_preserve()
            ctx.set_line_width(0.6)
            ctx.set_source_rgb(0.3, 0.22, 0.15)
            ctx.stroke()
        return
    # A clenched grin: lips drawn back over a row of teeth.
    top = y - teeth / 2
    bottom = y + teeth / 2
    ctx.move_to(CX - half, y)
    ctx.curve_to(CX - half / 2, top + smile - 1, CX + half / 2, top + smile - 1, CX + half, y)
    ctx.curve_to(CX + half / 2, bottom + smile + 1, CX - half / 2, bottom + smile + 1, CX - half, y)
    ctx.close_path()
    path = ctx.copy_path()
    ctx.set_source_rgb(0.3, 0.08, 0.06)
    ctx.fill()
    ctx.save()
    ctx.append_path(path)
    ctx.clip()
    ctx.rectangle(CX - half, top - 4, 2 * half, teeth + 8)
    ctx.set_source_rgb(0.97, 0.95, 0.88)
    ctx.fill()
    # Tooth gaps and the line where the rows meet.
    n = 7
    for k in range(1, n):
        x = CX - half + 2 * half * k / n
        ctx.move_to(x, top - 4)
        ctx.line_to(x, bottom + 4)
        ctx.set_line_width(0.8)
        ctx.set_source_rgba(0.45, 0.38, 0.3, 0.8)
        ctx.stroke()
    ctx.move_to(CX - half, y + smile * 0.3)
    ctx.line_to(CX + half, y + smile * 0.3)
    ctx.set_line_width(0.8)
    ctx.stroke()
    ctx.restore()
    ctx.append_path(path)
    ctx.set_line_width(1.8)
    ctx.set_source_rgb(0.22, 0.12, 0.08)
    ctx.stroke()


def _Sweat(ctx, x, y, size):
    ctx.move_to(x, y - 2.2 * size)
    ctx.curve_to(x + 1.3 * size, y - 0.3 * size, x + 1.1 * size, y + size, x, y + size)
    ctx.curve_to(x - 1.1 * size, y + size, x - 1.3 * size, y - 0.3 * size, x, y - 2.2 * size)
    ctx.close_path()
    ctx.set_source_rgba(0.62, 0.84, 1.0, 0.95)
    ctx.fill_preserve()
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(0.15, 0.35, 0.6, 0.9)
    ctx.stroke()
    ctx.arc(x - 0.4 * size, y - 0.1 * size, 0.35 * size, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.fill()


def _PressureMarks(ctx, s):
    """Little strain lines at his sides in the last frames."""
    for side in (-1, 1):
        for k in range(3):
            y = HEAD_CY - 6 + k * 8
            x = CX + side * (HEAD_R + 12 + (k == 1) * 2)
            ctx.move_to(x, y)
            ctx.line_to(x + side * 5.0 * s, y + (k - 1) * 2.0)
            ctx.set_line_width(1.6)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.set_source_rgba(0.96, 0.82, 0.55, 0.85)
            ctx.stroke()


def _Frame(frame):
    s = (frame - 1) / (FRAMES - 1)
    surface, ctx = paint.NewSurface(SIZE, SIZE)
    if frame >= 5:
        _PressureMarks(ctx, 0.6 + 0.4 * (frame - 5))
    # Squash about the chin: wider and shorter as the pressure builds.
    ctx.save()
    sx, sy = 1.0 + 0.07 * s, 1.0 - 0.13 * s
    ctx.translate(CX, CHIN_Y)
    ctx.scale(sx, sy)
    ctx.translate(-CX, -CHIN_Y)
    for side in (-1, 1):
        _Ear(ctx, side)
    for side in (-1, 1):
        _Horn(ctx, side)
    _Head(ctx)
    _Muzzle(ctx, s)
    for side in (-1, 1):
        ex, ey = CX + side * 15.0, 60.0
        _Eye(ctx, ex, ey, side, s, frame)
        _Brow(ctx, ex, ey, side, s)
    _Nose(ctx, s)
    _Mouth(ctx, s, frame)
    ctx.restore()
    if frame >= 4:
        _Sweat(ctx, CX + 36, 44 + 4 * (frame - 4), 2.6 + 0.5 * (frame - 4))
    if frame == FRAMES:
        _Sweat(ctx, CX - 38, 52, 2.4)
    return pngio.SurfaceToRgba(surface)


def Strip():
    return np.concatenate([_Frame(f) for f in range(1, FRAMES + 1)], axis=0)
