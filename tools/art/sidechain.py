"""The side-chain switch: two frames of 112 x 20, under the Mix knob.

A caption, "SIDE CHAIN", engraved like the face's other legends, then a small slide switch in the
bypass switch's materials (dark bezel, cap, lens) between the legends "INT" and "EXT". Frame 1
is Internal: the cap to the left, "INT" lit. Frame 2 is External: the cap to the right, the lens
glowing amber like the readouts and "EXT" lit.
"""

import cairo
import numpy as np

import paint
import pngio

W, H = 112, 20
LEGEND = (0.80, 0.75, 0.68, 0.92)
LEGEND_DIM = (0.50, 0.46, 0.42, 0.75)
AMBER = (230 / 255.0, 165 / 255.0, 18 / 255.0)

# The slide: a bezel from x 69 to 91, between the two legends.
SLOT_X, SLOT_W = 70.0, 20.0
SLOT_Y, SLOT_H = 5.0, 10.0


def _Slot(ctx):
    paint.RoundedRect(ctx, SLOT_X - 1.0, SLOT_Y - 0.5, SLOT_W + 2.0, SLOT_H + 2.0, 4.0)
    ctx.set_source_rgba(1, 0.9, 0.8, 0.08)
    ctx.fill()
    paint.RoundedRect(ctx, SLOT_X - 1.0, SLOT_Y - 1.0, SLOT_W + 2.0, SLOT_H + 2.0, 4.0)
    g = cairo.LinearGradient(0, SLOT_Y - 1, 0, SLOT_Y + SLOT_H + 1)
    g.add_color_stop_rgb(0.0, 0.02, 0.018, 0.016)
    g.add_color_stop_rgb(1.0, 0.075, 0.066, 0.06)
    ctx.set_source(g)
    ctx.fill()


def _Cap(ctx, right):
    w, h = 11.0, SLOT_H - 2.0
    x0 = SLOT_X + (SLOT_W - w - 1.0 if right else 1.0)
    y0 = SLOT_Y + 1.0
    paint.RoundedRect(ctx, x0 - 0.5, y0 + 1.0, w + 1.0, h + 1.0, 2.5)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    paint.RoundedRect(ctx, x0, y0, w, h, 2.5)
    g = cairo.LinearGradient(0, y0, 0, y0 + h)
    g.add_color_stop_rgb(0.0, 0.33, 0.315, 0.30)
    g.add_color_stop_rgb(0.5, 0.21, 0.2, 0.19)
    g.add_color_stop_rgb(1.0, 0.14, 0.13, 0.125)
    ctx.set_source(g)
    ctx.fill()
    paint.RoundedRect(ctx, x0 + 0.5, y0 + 0.5, w - 1.0, h - 1.0, 2.0)
    edge = cairo.LinearGradient(0, y0, 0, y0 + h)
    edge.add_color_stop_rgba(0.0, 1, 1, 1, 0.4)
    edge.add_color_stop_rgba(0.4, 1, 1, 1, 0.06)
    edge.add_color_stop_rgba(1.0, 0, 0, 0, 0.5)
    ctx.set_line_width(1.0)
    ctx.set_source(edge)
    ctx.stroke()
    # The grip: a lens that glows while the key is heard.
    lx, ly, lw, lh = x0 + 3.0, y0 + h / 2 - 1.2, w - 6.0, 2.4
    lit = right
    if lit:
        for grow, alpha in ((2.6, 0.12), (1.4, 0.25)):
            paint.RoundedRect(ctx, lx - grow, ly - grow, lw + 2 * grow, lh + 2 * grow, 1.2 + grow)
            ctx.set_source_rgba(*AMBER, alpha)
            ctx.fill()
    paint.RoundedRect(ctx, lx, ly, lw, lh, 1.2)
    ctx.set_source_rgb(*(AMBER if lit else (0.12, 0.09, 0.04)))
    ctx.fill()


def Strip():
    frames = []
    for external in (False, True):
        surface, ctx = paint.NewSurface(W, H)
        paint.EngravedText(ctx, "SIDE CHAIN", 1.0, 13.5, 7, LEGEND, spacingPx=0.8)
        paint.EngravedText(ctx, "INT", SLOT_X - 4.0, 13.5, 7, LEGEND if not external else LEGEND_DIM,
                           spacingPx=0.6, align="right")
        paint.EngravedText(ctx, "EXT", SLOT_X + SLOT_W + 4.0, 13.5, 7, LEGEND if external else LEGEND_DIM,
                           spacingPx=0.6)
        _Slot(ctx)
        _Cap(ctx, external)
        frames.append(pngio.SurfaceToRgba(surface))
    return np.concatenate(frames, axis=0)
