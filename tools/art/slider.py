"""The horizontal fader strip: 101 frames of 137 x 69.

The top rows stay empty because the readout windows sit on the fader's upper edge, and the
outermost columns stay empty because the two faders overlap by four columns in the editor.
Value v = (frame - 1) / 100 puts the thumb's centre line at THUMB_MIN_X + v * travel; the slot is
lit from its left end up to the thumb.
"""

import math

import cairo
import numpy as np

import paint
import pngio

W, H = 137, 69
FRAMES = 101
CLEAR_TOP = 13  # rows 0..12 stay transparent
CLEAR_SIDE = 5  # columns 0..4 and W-5..W-1 stay transparent

SLOT_Y = 38.0
SLOT_X0, SLOT_X1 = 15.0, 122.0
THUMB_MIN_X, THUMB_MAX_X = 19.5, 117.5
THUMB_W, THUMB_H = 18.0, 32.0


def _ThumbX(value):
    return THUMB_MIN_X + (THUMB_MAX_X - THUMB_MIN_X) * value


def _Static(ctx):
    # Scale: 9 ticks for -24, -18 ... +24 dB, the centre (0 dB) longer.
    for i in range(9):
        x = round(_ThumbX(i / 8.0)) + 0.5
        centre = i == 4
        ends = i in (0, 8)
        length = 6.0 if centre else (4.5 if ends else 3.0)
        for dy, rgba in ((1, (0, 0, 0, 0.6)), (0, (0.8, 0.74, 0.66, 0.8 if centre or ends else 0.45))):
            ctx.move_to(x, 51.0 + dy - 0.5 * dy)
            ctx.line_to(x, 51.0 + length + dy)
            ctx.set_line_width(1.0)
            ctx.set_source_rgba(*rgba)
            ctx.stroke()
    for text, i in (("-24", 0), ("0", 4), ("+24", 8)):
        paint.EngravedText(ctx, text, _ThumbX(i / 8.0), 65.0, 7, (0.72, 0.67, 0.6, 0.85),
                           fontPath=paint.FONT_CONDENSED_BOLD, align="centre")
    # The slot: a dark cut with a light lower lip.
    paint.RoundedRect(ctx, SLOT_X0, SLOT_Y - 3.5 + 1, SLOT_X1 - SLOT_X0, 7.0, 3.5)
    ctx.set_source_rgba(1, 0.9, 0.8, 0.07)
    ctx.fill()
    paint.RoundedRect(ctx, SLOT_X0, SLOT_Y - 3.5, SLOT_X1 - SLOT_X0, 7.0, 3.5)
    g = cairo.LinearGradient(0, SLOT_Y - 3.5, 0, SLOT_Y + 3.5)
    g.add_color_stop_rgb(0.0, 0.0, 0.0, 0.0)
    g.add_color_stop_rgb(1.0, 0.07, 0.06, 0.055)
    ctx.set_source(g)
    ctx.fill()


def _Lit(ctx, value):
    x1 = _ThumbX(value)
    if x1 <= SLOT_X0 + 3:
        return
    ctx.save()
    paint.RoundedRect(ctx, SLOT_X0 - 6, SLOT_Y - 9, x1 - SLOT_X0 + 6, 18, 9)
    ctx.clip()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(SLOT_X0 + 2.5, SLOT_Y)
    ctx.line_to(x1, SLOT_Y)
    paint.GlowStroke(ctx, (1.0, 0.55, 0.05), [(10.0, 0.06), (7.0, 0.12), (4.6, 0.35)])
    ctx.move_to(SLOT_X0 + 2.5, SLOT_Y)
    ctx.line_to(x1, SLOT_Y)
    paint.GlowStroke(ctx, (0.98, 0.66, 0.12), [(2.8, 1.0)])
    ctx.move_to(SLOT_X0 + 2.5, SLOT_Y - 0.3)
    ctx.line_to(x1, SLOT_Y - 0.3)
    paint.GlowStroke(ctx, (1.0, 0.88, 0.55), [(0.9, 0.8)])
    ctx.restore()


def _Thumb(ctx, value):
    cx = _ThumbX(value)
    x0 = cx - THUMB_W / 2
    y0 = SLOT_Y - THUMB_H / 2
    # Soft shadow on the panel.
    for grow, alpha in ((4.0, 0.12), (2.5, 0.18), (1.2, 0.3)):
        paint.RoundedRect(ctx, x0 - grow + 1.5, y0 - grow + 3.0, THUMB_W + 2 * grow, THUMB_H + 2 * grow, 3 + grow)
        ctx.set_source_rgba(0, 0, 0, alpha)
        ctx.fill()
    # Body: a dark metal cap with a concave grip, lit from above.
    paint.RoundedRect(ctx, x0, y0, THUMB_W, THUMB_H, 3.0)
    g = cairo.LinearGradient(0, y0, 0, y0 + THUMB_H)
    g.add_color_stop_rgb(0.0, 0.36, 0.345, 0.335)
    g.add_color_stop_rgb(0.12, 0.25, 0.24, 0.235)
    g.add_color_stop_rgb(0.5, 0.13, 0.125, 0.125)
    g.add_color_stop_rgb(0.88, 0.2, 0.195, 0.19)
    g.add_color_stop_rgb(1.0, 0.08, 0.075, 0.075)
    ctx.set_source(g)
    ctx.fill()
    # Grip ridges across the cap, each a light line over a dark one.
    for i in range(-3, 4):
        if i == 0:
            continue
        y = SLOT_Y + i * 3.6
        ctx.move_to(x0 + 3, y + 0.5)
        ctx.line_to(x0 + THUMB_W - 3, y + 0.5)
        ctx.set_line_width(1.0)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.stroke()
        ctx.move_to(x0 + 3, y + 1.5)
        ctx.line_to(x0 + THUMB_W - 3, y + 1.5)
        ctx.set_source_rgba(1, 1, 1, 0.08)
        ctx.stroke()
    # The centre line: the amber mark that shows the value.
    ctx.rectangle(math.floor(cx) - 0.5, y0 + 3, 2.0, THUMB_H - 6)
    ctx.set_source_rgba(1.0, 0.62, 0.1, 0.25)
    ctx.fill()
    ctx.rectangle(math.floor(cx), y0 + 3, 1.0, THUMB_H - 6)
    ctx.set_source_rgba(1.0, 0.8, 0.35, 1.0)
    ctx.fill()
    # Edge: bright top lip, dark outline.
    paint.RoundedRect(ctx, x0 + 0.5, y0 + 0.5, THUMB_W - 1, THUMB_H - 1, 2.5)
    edge = cairo.LinearGradient(0, y0, 0, y0 + THUMB_H)
    edge.add_color_stop_rgba(0.0, 1, 1, 1, 0.35)
    edge.add_color_stop_rgba(0.3, 1, 1, 1, 0.05)
    edge.add_color_stop_rgba(1.0, 0, 0, 0, 0.4)
    ctx.set_line_width(1.0)
    ctx.set_source(edge)
    ctx.stroke()


def Strip():
    base, bctx = paint.NewSurface(W, H)
    _Static(bctx)
    frames = []
    for f in range(FRAMES):
        value = f / 100.0
        surface, ctx = paint.NewSurface(W, H)
        ctx.rectangle(CLEAR_SIDE, CLEAR_TOP, W - 2 * CLEAR_SIDE, H - CLEAR_TOP)
        ctx.clip()
        ctx.set_source_surface(base, 0, 0)
        ctx.paint()
        _Lit(ctx, value)
        _Thumb(ctx, value)
        frames.append(pngio.SurfaceToRgba(surface))
    return np.concatenate(frames, axis=0)
