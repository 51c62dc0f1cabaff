"""The editor face, 326 x 518, opaque RGB.

A warm espresso-brown panel with a faint brushed grain, recessed bays for the meters and the
faders, engraved legends, the meters' dB scale, dark display windows for the four readouts, the
product name and the maker's mark. Everything is placed around the control positions in
layout.py so that no legend is covered by a control's opaque pixels.
"""

import math

import cairo
import numpy as np

import layout
import paint
import pngio

W, H = layout.EDITOR_SIZE

LEGEND = (0.80, 0.75, 0.68, 0.92)
LEGEND_DIM = (0.66, 0.61, 0.55, 0.85)
MINUS = "\u2212"


def _Panel():
    """Base colour, vertical gradient, grain and vignette, built as an array for exact control."""
    rng = np.random.default_rng(101)
    # Computed at the image scale: S pixels per editor pixel, the grain as fine in pixels.
    S = paint.SCALE
    H, W = layout.EDITOR_SIZE[1] * S, layout.EDITOR_SIZE[0] * S
    y = np.linspace(0.0, 1.0, H)[:, None, None]
    top = np.array([50, 41, 36], dtype=np.float64)
    bottom = np.array([29, 24, 21], dtype=np.float64)
    rgb = top * (1 - y) + bottom * y
    rgb = np.broadcast_to(rgb, (H, W, 3)).copy()
    # Brushed grain: white noise smeared along the rows, plus a little fine speckle.
    streak = rng.normal(0.0, 1.0, (H, W + 40 * S))
    kernel = np.ones(40 * S + 1) / (40.0 * S + 1)
    streak = np.array([np.convolve(row, kernel, mode="valid") for row in streak])[:, :W]
    streak *= 2.2 / streak.std()
    speckle = rng.normal(0.0, 1.1, (H, W))
    grain = (streak + speckle)[:, :, None] * np.array([1.0, 0.92, 0.85])
    rgb += grain
    # Vignette: darker towards the corners.
    yy, xx = np.mgrid[0:H, 0:W]
    d = np.sqrt(((xx - W / 2) / (W * 0.62)) ** 2 + ((yy - H * 0.45) / (H * 0.62)) ** 2)
    rgb *= (1.0 - 0.28 * np.clip(d - 0.45, 0, 1) ** 1.5)[:, :, None]
    rgba = np.concatenate([np.clip(np.floor(rgb + 0.5), 0, 255), np.full((H, W, 1), 255.0)], axis=2)
    return pngio.RgbaToSurface(rgba.astype(np.uint8))


def _Edges(ctx):
    # A bevelled rim: light along the top and left, dark along the bottom and right.
    ctx.rectangle(0.5, 0.5, W - 1, H - 1)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.stroke()
    g = cairo.LinearGradient(0, 0, 0, H)
    g.add_color_stop_rgba(0.0, 1, 0.92, 0.82, 0.16)
    g.add_color_stop_rgba(1.0, 1, 0.92, 0.82, 0.03)
    ctx.rectangle(1.5, 1.5, W - 3, H - 3)
    ctx.set_source(g)
    ctx.stroke()


def _Screw(ctx, x, y, angleDeg):
    ctx.arc(x + 0.6, y + 1.0, 5.2, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    g = cairo.LinearGradient(x - 4, y - 4, x + 4, y + 4)
    g.add_color_stop_rgb(0.0, 0.45, 0.42, 0.4)
    g.add_color_stop_rgb(1.0, 0.14, 0.13, 0.12)
    ctx.arc(x, y, 4.4, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(x, y, 4.4, 0, 2 * math.pi)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(0, 0, 0, 0.7)
    ctx.stroke()
    a = math.radians(angleDeg)
    for da in (0.0, math.pi / 2):
        dx, dy = 3.0 * math.cos(a + da), 3.0 * math.sin(a + da)
        ctx.move_to(x - dx, y - dy)
        ctx.line_to(x + dx, y + dy)
        ctx.set_line_width(1.3)
        ctx.set_source_rgba(0.05, 0.04, 0.035, 0.95)
        ctx.stroke()


def _Bay(ctx, x0, y0, x1, y1, r=6.0):
    """A shallow recessed area: darker inside, shadow on its upper edge, light lip below."""
    paint.RoundedRect(ctx, x0, y0 + 1, x1 - x0, y1 - y0, r)
    ctx.set_source_rgba(1, 0.92, 0.82, 0.07)
    ctx.fill()
    paint.RoundedRect(ctx, x0, y0, x1 - x0, y1 - y0, r)
    ctx.set_source_rgba(0.0, 0.0, 0.0, 0.62)
    ctx.fill()
    paint.RoundedRect(ctx, x0 + 0.6, y0 + 1.2, x1 - x0 - 1.2, y1 - y0 - 1.2, r)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0.0, 0.085, 0.07, 0.062)
    g.add_color_stop_rgb(1.0, 0.11, 0.092, 0.08)
    ctx.set_source(g)
    ctx.fill()


def _Window(ctx, rect, radius=3.0):
    """A dark display window with an amber-tinted glass, sunk into the panel."""
    x0, y0, x1, y1 = rect
    paint.RoundedRect(ctx, x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 3, radius + 1)
    ctx.set_source_rgba(1, 0.92, 0.82, 0.10)
    ctx.fill()
    paint.RoundedRect(ctx, x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2, radius + 1)
    ctx.set_source_rgba(0, 0, 0, 0.85)
    ctx.fill()
    paint.RoundedRect(ctx, x0, y0, x1 - x0, y1 - y0, radius)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0.0, 0.02, 0.016, 0.012)
    g.add_color_stop_rgb(1.0, 0.065, 0.045, 0.025)
    ctx.set_source(g)
    ctx.fill()
    # Glass: a faint reflection across the upper half.
    paint.RoundedRect(ctx, x0 + 1, y0 + 1, x1 - x0 - 2, (y1 - y0) * 0.42, radius - 1)
    ctx.set_source_rgba(1, 0.9, 0.7, 0.035)
    ctx.fill()


def _MeterSlot(ctx, pos):
    x, y = pos
    w, h = layout.METER_SIZE
    paint.RoundedRect(ctx, x - 2, y - 2, w + 4, h + 5, 2.5)
    ctx.set_source_rgba(1, 0.92, 0.82, 0.08)
    ctx.fill()
    paint.RoundedRect(ctx, x - 2, y - 2, w + 4, h + 4, 2.5)
    ctx.set_source_rgba(0, 0, 0, 0.9)
    ctx.fill()


def _MeterScale(ctx):
    peakX = layout.PEAK_METER_POS[0]
    grX = layout.REDUCTION_METER_POS[0] + layout.METER_SIZE[0]
    for i, db in enumerate(range(0, -22, -3)):
        y = layout.MeterRowForDb(db)
        yTick = math.floor(y) + 0.5 if db != layout.FLOOR_DB else math.floor(y) - 0.5
        if db == 0:
            yTick = math.floor(y) + 0.5
        for x0, x1 in ((peakX - 8, peakX - 3), (grX + 3, grX + 8)):
            ctx.move_to(x0, yTick + 1)
            ctx.line_to(x1, yTick + 1)
            ctx.set_line_width(1.0)
            ctx.set_source_rgba(0, 0, 0, 0.6)
            ctx.stroke()
            ctx.move_to(x0, yTick)
            ctx.line_to(x1, yTick)
            ctx.set_source_rgba(*LEGEND_DIM)
            ctx.stroke()
        text = "0" if db == 0 else MINUS + str(-db)
        # Numbers centred on their tick; the glyph's cap height at 7 px is about 5 px.
        baseline = yTick + 3.0
        paint.EngravedText(ctx, text, peakX - 10, baseline, 7, LEGEND_DIM,
                           fontPath=paint.FONT_CONDENSED_BOLD, align="right")
        paint.EngravedText(ctx, text, grX + 10, baseline, 7, LEGEND_DIM,
                           fontPath=paint.FONT_CONDENSED_BOLD, align="left")
    # Minor ticks every 1.5 dB between the numbered ones.
    for k in range(1, 14, 2):
        db = -1.5 * k
        y = math.floor(layout.MeterRowForDb(db)) + 0.5
        for x0, x1 in ((peakX - 6, peakX - 3), (grX + 3, grX + 6)):
            ctx.move_to(x0, y)
            ctx.line_to(x1, y)
            ctx.set_line_width(1.0)
            ctx.set_source_rgba(0.66, 0.61, 0.55, 0.45)
            ctx.stroke()


def _Brand(ctx):
    # Product name, set wide in cream, between the bypass switch and the mascot.
    name = paint.TextMask("GRAVLEN", paint.FONT_CONDENSED_BOLD, 15, 1.5)
    x = round(182 - name.width)
    y = 27
    name.Paint(ctx, x, y + 1, (0, 0, 0, 0.7))
    name.Paint(ctx, x, y, (0.93, 0.87, 0.76, 1.0))
    # A thin amber rule under the name ties it to the lit arcs and readouts.
    ctx.rectangle(x, y + 4, 182 - x, 1)
    ctx.set_source_rgba(0.9, 0.62, 0.1, 0.85)
    ctx.fill()
    _MakerMark(ctx)


def _MakerMark(ctx):
    """The maker's small mark, inside the link areas left of the mascot (x 137..183)."""
    mark = (0.85, 0.62, 0.22, 0.92)
    paint.EngravedText(ctx, "Tessavory", 181, 47, 8, mark, fontPath=paint.FONT_CONDENSED_BOLD, align="right")
    paint.EngravedText(ctx, "works", 181, 56, 8, mark, fontPath=paint.FONT_CONDENSED, align="right")


def _Legends(ctx):
    knobCx = layout.KNOB_POS["compress"][0] + layout.KNOB_CENTRE[0]
    paint.EngravedText(ctx, "COMPRESS", knobCx, 92, 9, LEGEND, spacingPx=1.6, align="centre")
    paint.EngravedText(ctx, "MIX", knobCx, 256, 9, LEGEND, spacingPx=1.6, align="centre")
    bx, by = layout.BYPASS_POS
    paint.EngravedText(ctx, "BYPASS", bx + 35, by - 7, 8, LEGEND, spacingPx=1.4, align="centre")
    # Fader names share the top line of the fader bay with the readout windows.
    iw = layout.READOUT_WINDOWS["input"]
    mw = layout.READOUT_WINDOWS["makeup"]
    paint.EngravedText(ctx, "INPUT", iw[0] - 6, 441, 8, LEGEND, spacingPx=1.4, align="right")
    paint.EngravedText(ctx, "MAKEUP", mw[2] + 6, 441, 8, LEGEND, spacingPx=1.4, align="left")
    ox = layout.PEAK_METER_POS[0] + layout.METER_SIZE[0] / 2
    gx = layout.REDUCTION_METER_POS[0] + layout.METER_SIZE[0] / 2
    paint.EngravedText(ctx, "OUT", ox, 410, 8, LEGEND, spacingPx=0.8, align="centre")
    paint.EngravedText(ctx, "GR", gx, 410, 8, LEGEND, spacingPx=0.8, align="centre")
    paint.EngravedText(ctx, "dB", (ox + gx) / 2, 163, 7, LEGEND_DIM, align="centre")


def Image():
    surface = _Panel()
    ctx = cairo.Context(surface)
    _Edges(ctx)
    for x, y, a in ((9, 9, 20), (W - 10, 9, 65), (9, H - 10, 110), (W - 10, H - 10, 35)):
        _Screw(ctx, x, y, a)
    _Bay(ctx, 203, 150, 297, 416)
    _Bay(ctx, 21, 424, 305, 509)
    for pos in (layout.PEAK_METER_POS, layout.REDUCTION_METER_POS):
        _MeterSlot(ctx, pos)
    _MeterScale(ctx)
    for rect in layout.READOUT_WINDOWS.values():
        _Window(ctx, rect)
    _Legends(ctx)
    _Brand(ctx)
    return pngio.SurfaceToRgba(surface)[:, :, :3]
