"""Where the editor puts each image and readout, in editor pixels (left, top, right, bottom).

The background is drawn around these positions, and the preview composites the control images
at them, so both must agree with the editor's fixed layout.
"""

EDITOR_SIZE = (326, 518)

BYPASS_POS = (27, 29)
MASCOT_POS = (183, 22)
KNOB_POS = {"compress": (31, 85), "mix": (31, 249)}
SLIDER_POS = {"input": (27, 433), "makeup": (160, 433)}
PEAK_METER_POS = (231, 157)
REDUCTION_METER_POS = (257, 157)
METER_SIZE = (9, 239)
LINK_AREAS = [(137, 34, 200, 61), (170, 61, 200, 84)]

# Readout rectangles and their text sizes; the text is drawn centred at the top of the rectangle.
READOUTS = {
    "compress": ((40, 225, 64, 237), 13),
    "mix": ((40, 389, 64, 401), 13),
    "input": ((117, 432, 142, 441), 11),
    "makeup": ((169, 432, 194, 441), 11),
}

# Dark display windows under the readouts, a little larger than the rectangles so that the
# longest texts ("-24.0", "100") sit inside with a margin.
READOUT_WINDOWS = {
    "compress": (33, 222, 71, 241),
    "mix": (33, 386, 71, 405),
    "input": (109, 429, 150, 446),
    "makeup": (161, 429, 202, 446),
}

READOUT_COLOUR = (230, 165, 18)

# Knob geometry inside its 152 x 152 frame, shared by the knob image and the background.
KNOB_FRAME = 152
KNOB_CENTRE = (76.0, 76.0)
KNOB_START_DEG = -150.0  # 7 o'clock, value 0
KNOB_SWEEP_DEG = 300.0  # to 5 o'clock, value 1

FLOOR_DB = -21.0


def PeakFrame(db):
    """Frame the output meter shows for a level in dB: 0 dB is the full bar, -21 dB the empty one."""
    return int((1.0 - db / FLOOR_DB) * 100.0 + 0.5) + 1


def ReductionFrame(db):
    """Frame the reduction meter shows: 0 dB is empty, -21 dB fills the bar down to its bottom."""
    return int(db / FLOOR_DB * 100.0 + 0.5) + 1


def MeterRowForDb(db):
    """Editor row at which both meters' bar edges sit for a given dB value (0 dB at the top)."""
    top = PEAK_METER_POS[1]
    return top + (db / FLOOR_DB) * METER_SIZE[1]
