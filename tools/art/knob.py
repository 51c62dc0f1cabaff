"""The rotary knob strip: 101 frames of 152 x 152, transparent around the knob.

The static parts (shadow, scale, groove, knurled skirt, spun-metal cap) are painted once; each
frame adds the lit arc from 7 o'clock to the value and the pointer. Value v = (frame - 1) / 100
points at 7 o'clock + 300 degrees x v. The lower-left corner stays empty for the readout window.
"""

import math

import cairo
import numpy as np

import layout
import paint
import pngio

SIZE = layout.KNOB_FRAME
CX, CY = layout.KNOB_CENTRE
FRAMES = 101

SKIRT_R = 45.0
CAP_R = 35.5
GROOVE_R = 55.0
TICK_IN_R, TICK_OUT_R = 60.5, 65.0


def _Angle(value):
    return layout.KNOB_START_DEG + layout.KNOB_SWEEP_DEG * value


def _Scale(ctx):
    for i in range(21):
        clock = _Angle(i / 20.0)
        major = i % 2 == 0
        r0 = TICK_IN_R if major else TICK_IN_R + 1.2
        r1 = TICK_OUT_R if major else TICK_OUT_R - 1.8
        x0, y0 = paint.ClockPoint(CX, CY, r0, clock)
        x1, y1 = paint.ClockPoint(CX, CY, r1, clock)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(1.5 if major else 1.0)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        # Engraved: a dark cut with a faint light lip.
        ctx.set_source_rgba(0.78, 0.72, 0.64, 0.75 if major else 0.38)
        ctx.stroke()


def _Groove(ctx):
    a0 = paint.ClockToCairo(layout.KNOB_START_DEG)
    a1 = paint.ClockToCairo(layout.KNOB_START_DEG + layout.KNOB_SWEEP_DEG)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.arc(CX, CY + 0.8, GROOVE_R, a0, a1)
    ctx.set_line_width(6.0)
    ctx.set_source_rgba(1, 0.9, 0.8, 0.06)
    ctx.stroke()
    ctx.arc(CX, CY, GROOVE_R, a0, a1)
    ctx.set_line_width(6.0)
    ctx.set_source_rgba(0.02, 0.016, 0.014, 0.92)
    ctx.stroke()
    ctx.arc(CX, CY, GROOVE_R, a0, a1)
    ctx.set_line_width(3.0)
    ctx.set_source_rgba(0.16, 0.09, 0.03, 0.9)
    ctx.stroke()


def _Shadow(ctx):
    g = cairo.RadialGradient(CX + 2, CY + 5, SKIRT_R - 6, CX + 2, CY + 5, SKIRT_R + 11)
    g.add_color_stop_rgba(0.0, 0, 0, 0, 0.75)
    g.add_color_stop_rgba(0.45, 0, 0, 0, 0.35)
    g.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
    ctx.arc(CX + 2, CY + 5, SKIRT_R + 11, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()


def _Skirt(ctx):
    g = cairo.LinearGradient(CX, CY - SKIRT_R, CX, CY + SKIRT_R)
    g.add_color_stop_rgb(0.0, 0.30, 0.29, 0.29)
    g.add_color_stop_rgb(0.5, 0.15, 0.145, 0.145)
    g.add_color_stop_rgb(1.0, 0.07, 0.066, 0.066)
    ctx.arc(CX, CY, SKIRT_R, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    # Knurling: fine radial ridges lit from above.
    ridges = 90
    for i in range(ridges):
        clock = i * 360.0 / ridges
        light = 0.5 + 0.5 * math.cos(math.radians(clock))  # brighter towards the top
        x0, y0 = paint.ClockPoint(CX, CY, CAP_R + 2.0, clock)
        x1, y1 = paint.ClockPoint(CX, CY, SKIRT_R - 0.8, clock)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(1.0)
        if i % 2 == 0:
            ctx.set_source_rgba(1, 1, 1, 0.05 + 0.10 * light)
        else:
            ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.stroke()
    # Rim: a thin bright edge at the top, dark at the bottom.
    rim = cairo.LinearGradient(CX, CY - SKIRT_R, CX, CY + SKIRT_R)
    rim.add_color_stop_rgba(0.0, 1, 1, 1, 0.35)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.04)
    rim.add_color_stop_rgba(1.0, 0, 0, 0, 0.6)
    ctx.arc(CX, CY, SKIRT_R - 0.5, 0, 2 * math.pi)
    ctx.set_line_width(1.0)
    ctx.set_source(rim)
    ctx.stroke()
    ctx.arc(CX, CY, SKIRT_R + 0.4, 0, 2 * math.pi)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.stroke()


def _SpunCap(ctx):
    """The cap: dark anodised metal with the two soft highlights of a spun (lathe-turned) face."""
    mesh = cairo.MeshPattern()
    sectors = 72
    for i in range(sectors):
        a0 = 2 * math.pi * i / sectors
        a1 = 2 * math.pi * (i + 1) / sectors

        def shade(a):
            # Two specular lobes on opposite sides, lit from the upper left.
            s = 0.5 + 0.5 * math.cos(2 * (a + math.radians(45)))
            v = 0.13 + 0.16 * s**3
            return (v * 1.02, v, v * 0.98)

        mesh.begin_patch()
        mesh.move_to(CX, CY)
        mesh.line_to(CX + CAP_R * math.cos(a0), CY + CAP_R * math.sin(a0))
        mesh.line_to(CX + CAP_R * math.cos(a1), CY + CAP_R * math.sin(a1))
        mesh.line_to(CX, CY)
        c0, c1 = shade(a0), shade(a1)
        centre = tuple((p + q) / 2 for p, q in zip(c0, c1))
        mesh.set_corner_color_rgb(0, *centre)
        mesh.set_corner_color_rgb(1, *c0)
        mesh.set_corner_color_rgb(2, *c1)
        mesh.set_corner_color_rgb(3, *centre)
        mesh.end_patch()
    ctx.arc(CX, CY, CAP_R, 0, 2 * math.pi)
    ctx.set_source(mesh)
    ctx.fill()
    # Machining rings, with a fixed seed so every build cuts the same ones.
    rng = np.random.default_rng(104)
    r = 2.0
    while r < CAP_R - 1:
        ctx.arc(CX, CY, r, 0, 2 * math.pi)
        ctx.set_line_width(0.6)
        shade = rng.uniform(-1, 1)
        if shade > 0:
            ctx.set_source_rgba(1, 1, 1, 0.045 * shade)
        else:
            ctx.set_source_rgba(0, 0, 0, -0.08 * shade)
        ctx.stroke()
        r += 0.9
    # Overall top-lit shading and the chamfer.
    g = cairo.LinearGradient(CX - CAP_R, CY - CAP_R, CX + CAP_R, CY + CAP_R)
    g.add_color_stop_rgba(0.0, 1, 1, 1, 0.10)
    g.add_color_stop_rgba(0.6, 0, 0, 0, 0.0)
    g.add_color_stop_rgba(1.0, 0, 0, 0, 0.30)
    ctx.arc(CX, CY, CAP_R, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    chamfer = cairo.LinearGradient(CX, CY - CAP_R, CX, CY + CAP_R)
    chamfer.add_color_stop_rgba(0.0, 1, 1, 1, 0.45)
    chamfer.add_color_stop_rgba(0.45, 1, 1, 1, 0.05)
    chamfer.add_color_stop_rgba(1.0, 0, 0, 0, 0.7)
    ctx.arc(CX, CY, CAP_R - 0.6, 0, 2 * math.pi)
    ctx.set_line_width(1.3)
    ctx.set_source(chamfer)
    ctx.stroke()
    ctx.arc(CX, CY, CAP_R + 0.9, 0, 2 * math.pi)
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(0, 0, 0, 0.65)
    ctx.stroke()


def _StaticLayer():
    surface, ctx = paint.NewSurface(SIZE, SIZE)
    _Scale(ctx)
    _Groove(ctx)
    _Shadow(ctx)
    _Skirt(ctx)
    _SpunCap(ctx)
    return surface


def _LitArc(ctx, value):
    if value <= 0.0:
        # A faint ember at the start so the empty state still reads as "at zero".
        x, y = paint.ClockPoint(CX, CY, GROOVE_R, layout.KNOB_START_DEG)
        ctx.arc(x, y, 1.6, 0, 2 * math.pi)
        ctx.set_source_rgba(1.0, 0.62, 0.1, 0.55)
        ctx.fill()
        return
    a0 = paint.ClockToCairo(layout.KNOB_START_DEG)
    a1 = paint.ClockToCairo(_Angle(value))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.arc(CX, CY, GROOVE_R, a0, a1)
    paint.GlowStroke(ctx, (1.0, 0.55, 0.05), [(11.0, 0.05), (8.0, 0.09), (5.5, 0.22)])
    ctx.arc(CX, CY, GROOVE_R, a0, a1)
    paint.GlowStroke(ctx, (0.98, 0.66, 0.12), [(3.2, 1.0)])
    ctx.arc(CX, CY, GROOVE_R - 0.3, a0, a1)
    paint.GlowStroke(ctx, (1.0, 0.88, 0.55), [(1.1, 0.85)])


def _Pointer(ctx, value):
    clock = _Angle(value)
    x0, y0 = paint.ClockPoint(CX, CY, 13.0, clock)
    x1, y1 = paint.ClockPoint(CX, CY, CAP_R - 4.5, clock)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    # The pointer is an inlaid line: a dark slot, then the amber fill, then a hot core.
    ctx.move_to(x0 + 0.4, y0 + 0.9)
    ctx.line_to(x1 + 0.4, y1 + 0.9)
    paint.GlowStroke(ctx, (0, 0, 0), [(5.0, 0.55)])
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    paint.GlowStroke(ctx, (1.0, 0.6, 0.08), [(7.0, 0.10), (3.4, 1.0)])
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    paint.GlowStroke(ctx, (1.0, 0.86, 0.5), [(1.2, 0.9)])
    # Matching dot on the skirt, so the position reads from a distance.
    xd, yd = paint.ClockPoint(CX, CY, SKIRT_R - 4.0, clock)
    ctx.arc(xd, yd, 1.7, 0, 2 * math.pi)
    ctx.set_source_rgba(0.98, 0.66, 0.14, 0.95)
    ctx.fill()


def Strip():
    base = _StaticLayer()
    frames = []
    for f in range(FRAMES):
        value = f / 100.0
        surface, ctx = paint.NewSurface(SIZE, SIZE)
        ctx.set_source_surface(base, 0, 0)
        ctx.paint()
        _LitArc(ctx, value)
        _Pointer(ctx, value)
        frames.append(pngio.SurfaceToRgba(surface))
    return np.concatenate(frames, axis=0)
