"""The bypass push switch: two frames of 70 x 41.

Frame 1 is the effect running: the cap stands proud and its lamp is dark. Frame 2 is bypassed:
the cap sits pressed into its bezel and the lamp glows red.
"""

import math

import cairo
import numpy as np

import paint
import pngio

W, H = 70, 41


def _Bezel(ctx):
    paint.RoundedRect(ctx, 1.0, 1.5, W - 2.0, H - 2.5, 6.0)
    ctx.set_source_rgba(1, 0.9, 0.8, 0.08)
    ctx.fill()
    paint.RoundedRect(ctx, 1.0, 1.0, W - 2.0, H - 3.0, 6.0)
    g = cairo.LinearGradient(0, 1, 0, H - 2)
    g.add_color_stop_rgb(0.0, 0.02, 0.018, 0.016)
    g.add_color_stop_rgb(1.0, 0.075, 0.066, 0.06)
    ctx.set_source(g)
    ctx.fill()


def _Cap(ctx, pressed):
    x0, y0, w, h = 5.0, 4.0 + (1.5 if pressed else 0.0), W - 10.0, H - 11.0
    if not pressed:
        paint.RoundedRect(ctx, x0 - 0.5, y0 + 1.5, w + 1.0, h + 1.5, 4.5)
        ctx.set_source_rgba(0, 0, 0, 0.6)
        ctx.fill()
    paint.RoundedRect(ctx, x0, y0, w, h, 4.0)
    g = cairo.LinearGradient(0, y0, 0, y0 + h)
    if pressed:
        g.add_color_stop_rgb(0.0, 0.12, 0.115, 0.11)
        g.add_color_stop_rgb(1.0, 0.19, 0.18, 0.17)
    else:
        g.add_color_stop_rgb(0.0, 0.33, 0.315, 0.30)
        g.add_color_stop_rgb(0.5, 0.21, 0.2, 0.19)
        g.add_color_stop_rgb(1.0, 0.14, 0.13, 0.125)
    ctx.set_source(g)
    ctx.fill()
    paint.RoundedRect(ctx, x0 + 0.5, y0 + 0.5, w - 1.0, h - 1.0, 3.5)
    edge = cairo.LinearGradient(0, y0, 0, y0 + h)
    if pressed:
        edge.add_color_stop_rgba(0.0, 0, 0, 0, 0.6)
        edge.add_color_stop_rgba(1.0, 1, 1, 1, 0.08)
    else:
        edge.add_color_stop_rgba(0.0, 1, 1, 1, 0.4)
        edge.add_color_stop_rgba(0.4, 1, 1, 1, 0.06)
        edge.add_color_stop_rgba(1.0, 0, 0, 0, 0.5)
    ctx.set_line_width(1.0)
    ctx.set_source(edge)
    ctx.stroke()
    return x0, y0, w, h


def _Lamp(ctx, x0, y0, w, h, lit):
    lx, ly, lw, lh = x0 + 10.0, y0 + h / 2 - 3.0, w - 20.0, 6.0
    if lit:
        for grow, alpha in ((5.0, 0.10), (3.2, 0.16), (1.8, 0.3)):
            paint.RoundedRect(ctx, lx - grow, ly - grow, lw + 2 * grow, lh + 2 * grow, 3 + grow)
            ctx.set_source_rgba(1.0, 0.2, 0.08, alpha)
            ctx.fill()
    # Recess around the lens.
    paint.RoundedRect(ctx, lx - 1.0, ly - 1.0, lw + 2.0, lh + 2.0, 4.0)
    ctx.set_source_rgba(0, 0, 0, 0.75)
    ctx.fill()
    paint.RoundedRect(ctx, lx, ly, lw, lh, 3.0)
    g = cairo.LinearGradient(0, ly, 0, ly + lh)
    if lit:
        g.add_color_stop_rgb(0.0, 1.0, 0.62, 0.48)
        g.add_color_stop_rgb(0.45, 1.0, 0.22, 0.1)
        g.add_color_stop_rgb(1.0, 0.82, 0.1, 0.04)
    else:
        g.add_color_stop_rgb(0.0, 0.25, 0.07, 0.05)
        g.add_color_stop_rgb(1.0, 0.13, 0.035, 0.025)
    ctx.set_source(g)
    ctx.fill()
    # Specular glint on the lens.
    paint.RoundedRect(ctx, lx + 2.0, ly + 0.8, lw - 4.0, 1.6, 0.8)
    ctx.set_source_rgba(1, 1, 1, 0.55 if lit else 0.18)
    ctx.fill()


def Strip():
    frames = []
    for pressed in (False, True):
        surface, ctx = paint.NewSurface(W, H)
        _Bezel(ctx)
        x0, y0, w, h = _Cap(ctx, pressed)
        _Lamp(ctx, x0, y0, w, h, lit=pressed)
        frames.append(pngio.SurfaceToRgba(surface))
    return np.concatenate(frames, axis=0)
