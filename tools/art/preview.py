#!/usr/bin/python3
"""Composites the editor as a host would show it, for judging the images by eye.

    /usr/bin/python3 tools/art/preview.py --img resources/img --out build/art-preview

Each state puts every control image at its layout position with the frame the editor would pick,
and draws sample readout texts in amber the way the readouts do (centred, at the top of their
rectangles, 13 px for the knobs and 11 px for the faders). Writes one PNG per state at 1:1 and
at 2:1, plus a contact sheet of the strips' key frames.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import generate  # noqa: E402
import layout  # noqa: E402

READOUT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def KnobFrame(value):
    return min(max(int(100 * value + 0.5) + 1, 1), 101)


def MascotFrame(amount):
    return min(max(int(5 * amount + 0.5) + 1, 1), 6)


STATES = {
    "default": dict(bypass=False, compress=40, mix=70, input=0.0, makeup=0.0, peakDb=-21.0, grDb=0.0),
    "playing": dict(bypass=False, compress=40, mix=70, input=0.0, makeup=0.0, peakDb=-7.5, grDb=-4.0),
    "busy": dict(bypass=False, compress=85, mix=100, input=6.5, makeup=4.5, peakDb=-1.2, grDb=-12.5),
    "extreme": dict(bypass=False, compress=100, mix=100, input=-24.0, makeup=24.0, peakDb=0.0, grDb=-21.0),
    "bypassed": dict(bypass=True, compress=62, mix=45, input=-3.5, makeup=6.1, peakDb=-9.0, grDb=-6.0),
}


def Frame(strip, frames, index, weight=1.0):
    h = strip.height // frames
    tile = strip.crop((0, (index - 1) * h, strip.width, index * h))
    if weight < 1.0:
        r, g, b, a = tile.split()
        a = a.point(lambda v: int(v * weight + 0.5))
        tile = Image.merge("RGBA", (r, g, b, a))
    return tile


def Readout(draw, key, text, alpha):
    (x0, y0, x1, _), size = layout.READOUTS[key]
    font = ImageFont.truetype(READOUT_FONT, size)
    width = font.getlength(text)
    x = (x0 + x1) / 2 - width / 2
    draw.text((round(x), y0), text, font=font, fill=layout.READOUT_COLOUR + (alpha,))


def Compose(img, state):
    bg = Image.open(os.path.join(img, "background.png")).convert("RGBA")
    strips = {n: Image.fromarray(generate.LoadPicture(img, n + ".png"), "RGBA")
              for n in ("gruffo", "bypass", "knob", "slider", "volume", "reduction")}
    grey = state["bypass"]
    canvas = bg.copy()

    def put(tile, pos):
        canvas.alpha_composite(tile, pos)

    put(Frame(strips["gruffo"], 6, MascotFrame(state["compress"] / 100)), layout.MASCOT_POS)
    meterWeight = 1.0
    put(Frame(strips["volume"], 101, layout.PeakFrame(state["peakDb"]), meterWeight), layout.PEAK_METER_POS)
    put(Frame(strips["reduction"], 101, layout.ReductionFrame(state["grDb"]), meterWeight),
        layout.REDUCTION_METER_POS)
    put(Frame(strips["bypass"], 2, 2 if grey else 1), layout.BYPASS_POS)
    knobWeight = 0.5 if grey else 1.0
    put(Frame(strips["knob"], 101, KnobFrame(state["compress"] / 100), knobWeight), layout.KNOB_POS["compress"])
    put(Frame(strips["knob"], 101, KnobFrame(state["mix"] / 100), knobWeight), layout.KNOB_POS["mix"])
    overlay = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    alpha = 100 if grey else 255
    Readout(ImageDraw.Draw(overlay), "compress", str(int(state["compress"])), alpha)
    Readout(ImageDraw.Draw(overlay), "mix", str(int(state["mix"])), alpha)
    canvas.alpha_composite(overlay)
    sliderWeight = 0.25 if grey else 1.0
    put(Frame(strips["slider"], 101, KnobFrame((state["input"] + 24) / 48), sliderWeight), layout.SLIDER_POS["input"])
    put(Frame(strips["slider"], 101, KnobFrame((state["makeup"] + 24) / 48), sliderWeight),
        layout.SLIDER_POS["makeup"])
    overlay = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    Readout(ImageDraw.Draw(overlay), "input", f"{state['input']:.1f}", alpha)
    Readout(ImageDraw.Draw(overlay), "makeup", f"{state['makeup']:.1f}", alpha)
    canvas.alpha_composite(overlay)
    return canvas.convert("RGB")


def ContactSheet(img):
    """Key frames of each strip side by side on a neutral dark card."""
    strips = {n: Image.fromarray(generate.LoadPicture(img, n + ".png"), "RGBA")
              for n in ("gruffo", "bypass", "knob", "slider", "volume", "reduction")}
    rows = [
        ("knob", 101, [1, 26, 51, 76, 101]),
        ("slider", 101, [1, 26, 51, 76, 101]),
        ("gruffo", 6, [1, 2, 3, 4, 5, 6]),
        ("bypass", 2, [1, 2]),
    ]
    width = 6 * 160
    height = 160 + 80 + 135 + 50 + 250
    sheet = Image.new("RGBA", (width, height), (40, 33, 29, 255))
    y = 4
    for name, frames, picks in rows:
        x = 4
        h = strips[name].height // frames
        for f in picks:
            sheet.alpha_composite(Frame(strips[name], frames, f), (x, y))
            x += strips[name].width + 8
        y += h + 8
    x = 4
    for name in ("volume", "reduction"):
        for f in (1, 21, 51, 81, 101):
            sheet.alpha_composite(Frame(strips[name], 101, f), (x, y))
            x += 16
        x += 20
    return sheet.convert("RGB")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--img", default="resources/img")
    parser.add_argument("--out", default="build/art-preview")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, state in STATES.items():
        face = Compose(args.img, state)
        face.save(os.path.join(args.out, f"{name}.png"))
        face.resize((face.width * 2, face.height * 2), Image.NEAREST).save(os.path.join(args.out, f"{name}-2x.png"))
    ContactSheet(args.img).save(os.path.join(args.out, "strips.png"))
    print("previews in", args.out)


if __name__ == "__main__":
    main()
