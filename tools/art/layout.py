"""Where the editor puts each image and readout, in editor pixels (left, top, right, bottom).

The background is drawn around these positions, and the preview composites the control images
at them, so both must agree with the editor's fixed layout: they are read from the same file the
editor is built from (plugin/GravlenLayout.json). The rest is the art's own geometry.
"""

import json
import os

_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The editor's own coordinates: the file the editor layout is built from.
with open(os.path.join(_ROOT, "plugin", "GravlenLayout.json")) as _f:
    _LAYOUT = json.load(_f)
# Frame sizes: the image manifest the build reads.
with open(os.path.join(_ROOT, "resources", "images.json")) as _f:
    _IMAGES = {image["file"]: image for image in json.load(_f)["images"]}

EDITOR_SIZE = (_LAYOUT["editorWidth"], _LAYOUT["editorHeight"])

BYPASS_POS = tuple(_LAYOUT["bypassPos"])
MASCOT_POS = tuple(_LAYOUT["mascotPos"])
KNOB_POS = {"compress": tuple(_LAYOUT["compressKnobPos"]), "mix": tuple(_LAYOUT["mixKnobPos"])}
SLIDER_POS = {"input": tuple(_LAYOUT["inputSliderPos"]), "makeup": tuple(_LAYOUT["makeupSliderPos"])}
PEAK_METER_POS = tuple(_LAYOUT["peakMeterPos"])
REDUCTION_METER_POS = tuple(_LAYOUT["reductionMeterPos"])
METER_SIZE = (_IMAGES["volume.png"]["width"], _IMAGES["volume.png"]["height"])
LINK_AREAS = [tuple(area) for area in _LAYOUT["linkAreas"]]

# Readout rectangles and their text sizes; the text is drawn centred at the top of the rectangle.
READOUTS = {
    name: (tuple(_LAYOUT[name + "Readout"]), _LAYOUT[("knob" if name in KNOB_POS else "slider") + "ReadoutTextSize"])
    for name in ("compress", "mix", "input", "makeup")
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
KNOB_FRAME = _IMAGES["knob.png"]["width"]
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
