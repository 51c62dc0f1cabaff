"""The two 101-frame meter strips (9 x 239 per frame): output level and gain reduction.

Frame f lights the fraction (f - 1) / 100 of the bar. The level bar grows from the bottom, the
reduction bar from the top, so in both a value of d dB puts the bar's edge d / -21 of the way down,
which is where the background's scale marks sit. The edge row is lit partially, so that every one
of the 101 frames differs from its neighbours.
"""

import numpy as np

import layout
import paint

W, H = layout.METER_SIZE
FRAMES = 101
SEGMENT_PITCH = 3  # two lit rows and one dark gap, counted from the bar's origin

# Horizontal profile of a lit segment: rounded like a small LED, dim at the bezel columns.
_PROFILE = np.array([0.0, 0.72, 0.9, 1.0, 1.0, 1.0, 0.9, 0.72, 0.0])
_BEZEL = np.array([34, 29, 26], dtype=np.float64)


def _Smooth(x, edge0, edge1):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def _Rows():
    """Rows of the bar at the image scale."""
    return H * paint.SCALE


def _Profile():
    """The LED's horizontal profile per column at the image scale: the bezel columns stay whole
    editor pixels, the lit part between them follows the profile's column centres smoothly."""
    S = paint.SCALE
    if S == 1:
        return _PROFILE
    x = (np.arange(W * S) + 0.5) / S
    centres = np.arange(W) + 0.5
    inner = np.interp(x, centres[1:-1], _PROFILE[1:-1])
    return np.where((x < 1.0) | (x >= W - 1.0), 0.0, inner)


def _LevelColours():
    """Colour of each row of the level bar: green, yellow from -9 dB, red from -3 dB."""
    db = (np.arange(_Rows()) + 0.5) / _Rows() * layout.FLOOR_DB
    green = np.array([70, 205, 95], dtype=np.float64)
    yellow = np.array([236, 206, 48], dtype=np.float64)
    red = np.array([250, 64, 40], dtype=np.float64)
    toYellow = _Smooth(db, -10.0, -8.0)[:, None]
    toRed = _Smooth(db, -3.8, -2.6)[:, None]
    return green * (1 - toYellow) + yellow * toYellow, toRed, red


def _ReductionColours():
    t = (np.arange(_Rows()) + 0.5) / _Rows()
    top = np.array([244, 178, 38], dtype=np.float64)
    bottom = np.array([236, 118, 22], dtype=np.float64)
    return top[None, :] * (1 - t[:, None]) + bottom[None, :] * t[:, None]


def _Strip(rowColours, fromBottom):
    """Builds all frames for a bar whose rows have the given colours."""
    S = paint.SCALE
    H = _Rows()
    profile = _Profile()
    rows = np.arange(H)
    # Distance of each row from the bar's origin, used for the segment pattern: the gap is the
    # last editor row of each pitch, S pixel rows at the image scale.
    fromOrigin = (H - 1 - rows) if fromBottom else rows
    isGap = (fromOrigin % (SEGMENT_PITCH * S)) >= (SEGMENT_PITCH - 1) * S
    segmentGain = np.where(isGap, 0.22, 1.0)[:, None]

    unlit = _BEZEL * 0.4 + rowColours * 0.13
    unlit = np.where(isGap[:, None], _BEZEL * 0.55, unlit)

    frames = np.zeros((FRAMES, H, W * S, 4), dtype=np.uint8)
    for f in range(FRAMES):
        litRows = (f / 100.0) * H
        if fromBottom:
            coverage = np.clip(rows + 1 - (H - litRows), 0.0, 1.0)
        else:
            coverage = np.clip(litRows - rows, 0.0, 1.0)
        lit = rowColours * segmentGain
        # A lit LED looks hot in its middle: lift the centre columns towards white a little.
        img = np.zeros((H, W * S, 3))
        for x in range(W * S):
            p = profile[x]
            if p == 0.0:
                img[:, x, :] = _BEZEL
                continue
            hot = lit * p + (255 - lit) * 0.18 * (p >= 0.999) * (1 - isGap[:, None])
            cold = unlit * (0.75 + 0.25 * p)
            img[:, x, :] = cold * (1 - coverage[:, None]) + hot * coverage[:, None]
        frames[f, :, :, :3] = np.clip(np.floor(img + 0.5), 0, 255)
        frames[f, :, :, 3] = 255
    return frames.reshape(FRAMES * H, W * S, 4)


def Volume():
    base, toRed, red = _LevelColours()
    colours = base * (1 - toRed) + red[None, :] * toRed
    return _Strip(colours, fromBottom=True)


def Reduction():
    return _Strip(_ReductionColours(), fromBottom=False)
