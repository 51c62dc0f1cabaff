#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into corpus/<target>/.

Small, valid or nearly valid inputs from which the fuzzer mutates its way into the readers:
program and bank chunks as the plug-in writes them and cut or damaged variants of them, numbers
and texts as a host or a person types them, and tiny PNGs of every colour type next to one of the
editor's real images. Run it again after changing it; the output is the same every time.
"""
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

MAGIC = 0x70666674
VERSION = 0x10000
DEFAULTS = [0.0, 40.0, 70.0, 0.0, 0.0]
FACTORY = [
    ("Default", [0.0, 40.0, 70.0, 0.0, 0.0]),
    ("Hard Compress", [0.0, 72.0, 71.0, 0.0, 6.1]),
    ("Click", [0.0, 60.0, 99.0, 0.0, 10.0]),
    ("Vocal Push", [0.0, 40.0, 85.0, 0.9, 9.0]),
    ("Drums Punch", [0.0, 31.0, 94.0, 1.0, 9.1]),
    ("Compressed", [0.0, 100.0, 71.0, 0.0, 6.8]),
]


def header():
    return struct.pack("<ii", MAGIC, VERSION)


def state(values):
    return b"".join(struct.pack("<d", v) for v in values)


def record(name, values):
    raw = name.encode() if isinstance(name, str) else name
    out = struct.pack("<i", len(raw)) + raw
    if values is None:
        return out + b"\x00"
    return out + b"\x01" + state(values)


def bank(records):
    return header() + b"".join(record(n, v) for n, v in records)


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def chunk_seeds():
    program = header() + state(DEFAULTS)
    full_bank = bank(FACTORY)
    seeds = {
        "program": program,
        "program-bare-state": state([1.0, 100.0, 0.0, -24.0, 24.0]),
        "program-out-of-range": header() + state([7.0, 250.0, -5.0, 1e300, -1e300]),
        "program-truncated": program[:32],
        "program-extra-bytes": program + b"\xff" * 9,
        "header-only": header(),
        "header-cut": header()[:6],
        "bank": full_bank,
        "bank-truncated": full_bank[: len(full_bank) // 2],
        "bank-undefined-presets": bank([("Default", DEFAULTS), ("Empty", None), ("", None), ("Loud", [0, 90, 100, 3, 3])]),
        "bank-empty-and-zero-names": bank([("A", DEFAULTS), ("", DEFAULTS), (b"ab\x00cd", DEFAULTS)]),
        "bank-long-name": bank([("N" * 300, DEFAULTS)]),
        "bank-negative-length": header() + struct.pack("<i", -8) + b"xyz",
        "bank-old-version": struct.pack("<ii", MAGIC, 0xFFFF) + state(DEFAULTS),
    }
    for name, data in seeds.items():
        # Byte 0 of the chunk target: bit 0 bank, bit 1 switch program afterwards.
        is_bank = name.startswith("bank") or name.startswith("header")
        write("fuzz_chunk", name, bytes([1 if is_bank else 0]) + data)
        write("fuzz_chunk", name + "-switch", bytes([(3 << 2) | 2 | (1 if is_bank else 0)]) + data)
        # The state target: a position for the typed reads, the current preset, the chunk.
        write("fuzz_state", name, struct.pack("<i", 8) + b"\x02" + data)
    # The states earlier builds saved, as the state tests keep them.
    fixtures = os.path.join(HERE, "..", "state", "fixtures")
    for name, is_bank in [("vst2-program.bin", False), ("vst2-bank.bin", True), ("vst3-state.bin", False),
                          ("clap-state.bin", False)]:
        with open(os.path.join(fixtures, name), "rb") as f:
            data = f.read()
        seed = "fixture-" + name[: -len(".bin")]
        write("fuzz_chunk", seed, bytes([1 if is_bank else 0]) + data)
        write("fuzz_chunk", seed + "-switch", bytes([(4 << 2) | 2 | (1 if is_bank else 0)]) + data)
        write("fuzz_state", seed, struct.pack("<i", 8) + b"\x04" + data)
    # The layout that counts its values (fewer and more than the parameters).
    write("fuzz_state", "counted-program", struct.pack("<i", 8) + b"\x00" + struct.pack("<iii", MAGIC, 0x20000, 3) +
          state(DEFAULTS[:3]))
    write("fuzz_state", "counted-bank", struct.pack("<i", 8) + b"\x01" + struct.pack("<iii", MAGIC, 0x20000, 7) +
          b"".join(record(n, v + [1.0, 2.0]) for n, v in FACTORY[:2]))
    write("fuzz_chunk", "counted-program", b"\x00" + struct.pack("<iii", MAGIC, 0x20000, 6) + state(DEFAULTS + [1.0]))
    write("fuzz_state", "position-negative", struct.pack("<i", -1) + b"\x00" + header() + state(DEFAULTS))
    write("fuzz_state", "position-huge", struct.pack("<i", 0x7FFFFFF0) + b"\x00" + record("x" * 4, None))
    write("fuzz_state", "text-length-huge", struct.pack("<i", 0) + b"\x00" + struct.pack("<i", 0x7FFFFFFF) + b"abc")


def text_seeds():
    texts = [
        "40", "-3.5", "+6.1", "0", "100", "250", "-24.05", ".5", "5.", "1e2", "-1E-3", "1e308", "1e309",
        "-1e400", "1e-400", "99999999999999999999999", "  12.25", "12.25abc", "-", "+", ".", "e5",
        "on", "off", "On", "0x1A", "inf", "nan", "", "   ", "1.2.3", "--5", "3,5",
    ]
    for i, text in enumerate(texts):
        write("fuzz_text", "text-%02d" % i, text.encode())
    # Eight bytes that are also an interesting double for the value texts.
    for name, value in [("double-huge", 1.7976931348623157e308), ("double-nan", float("nan")),
                        ("double-negative", -1e300), ("double-tiny", 5e-324)]:
        write("fuzz_text", name, struct.pack("<d", value))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, bit_depth, colour_type, rows, extra=b""):
    """rows: the unfiltered bytes of each row (filter type 0 is put in front)."""
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def png_seeds():
    seeds = {
        "gray1": png(8, 2, 1, 0, [b"\xa5", b"\x5a"]),
        "gray8": png(3, 2, 8, 0, [b"\x00\x80\xff", b"\x10\x20\x30"]),
        "gray16": png(2, 1, 16, 0, [b"\x7f\x80\xff\xff"]),
        "gray-alpha8": png(2, 2, 8, 4, [b"\x00\xff\xff\x00", b"\x80\x80\x40\x40"]),
        "rgb8": png(2, 2, 8, 2, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\xff\xff\xff"]),
        "rgb16": png(1, 1, 16, 2, [b"\x7f\x80\x00\x00\xff\xff"]),
        "rgba8": png(2, 1, 8, 6, [b"\x10\x20\x30\x40\xff\xee\xdd\x00"]),
        "palette-trns": png(4, 1, 2, 3, [b"\x1b"],
                            extra=png_chunk(b"PLTE", b"\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff") +
                            png_chunk(b"tRNS", b"\x00\x80")),
        "signature-only": b"\x89PNG\r\n\x1a\n",
    }
    # An interlaced image stores the seven Adam7 passes one after the other, each a small image
    # of its own (origin and spacing below); passes that hold no pixel of a 3 x 3 image are empty.
    passes = []
    for (x0, y0, dx, dy) in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]:
        w = len(range(x0, 3, dx))
        h = len(range(y0, 3, dy))
        if w and h:
            passes += [b"\x00" + b"\x80\x40\x20\xff" * w for _ in range(h)]
    ihdr = struct.pack(">IIBBBBB", 3, 3, 8, 6, 0, 0, 1)
    seeds["interlaced-rgba"] = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
                                png_chunk(b"IDAT", zlib.compress(b"".join(passes), 9)) + png_chunk(b"IEND", b""))
    good = seeds["rgb8"]
    seeds["truncated"] = good[: len(good) - 20]
    bad_crc = bytearray(good)
    bad_crc[29] ^= 0xFF  # inside the IHDR's CRC
    seeds["bad-crc"] = bytes(bad_crc)
    seeds["huge-dimensions"] = png(100000, 100000, 8, 6, [b"\x00\x00\x00\x00"])
    for name, data in seeds.items():
        write("fuzz_png", name + ".png", data)
    shutil.copyfile(os.path.join(HERE, "..", "..", "resources", "img", "bypass.png"),
                    os.path.join(CORPUS, "fuzz_png", "bypass.png"))


if __name__ == "__main__":
    shutil.rmtree(CORPUS, ignore_errors=True)
    chunk_seeds()
    text_seeds()
    png_seeds()
