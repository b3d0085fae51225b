#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/state and fuzz/corpus/process.

Run it by hand after changing a seed (the files are committed; nothing runs this during a
build or a test). The process inputs follow the format described in ProcessInputCheck.h.
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# ---- state blobs ------------------------------------------------------------------------

IDS = ["topValue", "midValue", "lowValue", "gain", "curveMode", "backColor"]
DEFAULTS = ["-18.0", "-12.0", "0.0", "0.0", "1.0", "0.0"]
OTHERS = ["-9.5", "-15.0", "1.5", "-3.25", "0.0", "1.0"]
DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'


def tree(values, root="PARAMETERS", declaration=True):
    children = "".join(f'<PARAM id="{i}" value="{v}"/>' for i, v in zip(IDS, values))
    return (DECLARATION if declaration else "") + f"<{root}>{children}</{root}>"


def blob(text, length=None):
    data = text.encode("utf-8")
    length = len(data) if length is None else length
    return b"VC2!" + struct.pack("<I", length) + data + b"\0"


def state_seeds():
    good = blob(tree(OTHERS))
    seeds = {
        "valid-defaults": blob(tree(DEFAULTS)),
        "valid-other-values": good,
        "valid-root-lower-case": blob(tree(OTHERS, root="parameters")),
        "valid-without-declaration": blob(tree(OTHERS, declaration=False)),
        "valid-length-beyond-data": blob(tree(OTHERS), length=len(tree(OTHERS)) + 1000),
        "valid-junk-behind-length": good[:-1] + b"<<not xml & no zero",
        "valid-out-of-range-values": blob(tree(["1e39", "nan", "-inf", "abc", "99", "-1"])),
        "valid-duplicated-and-stray-entries": blob(
            DECLARATION
            + '<PARAMETERS><PARAM id="gain" value="3"/><PARAM id="gain" value="-4"/>'
            + '<PARAM id="nothing" value="1"/><OTHER id="topValue" value="-1"/>'
            + '<PARAM value="2"/><PARAM id="curveMode"/></PARAMETERS>'
        ),
        "valid-empty-tree": blob("<PARAMETERS/>"),
        "bad-empty": b"",
        "bad-one-byte": b"V",
        "bad-eight-bytes": good[:8],
        "bad-magic": b"VC2?" + good[4:],
        "bad-magic-byte-order": b"!2CV" + good[4:],
        "bad-length-zero": good[:4] + struct.pack("<I", 0) + good[8:],
        "bad-length-negative": good[:4] + struct.pack("<I", 0x80000000) + good[8:],
        "bad-length-all-ones": good[:4] + struct.pack("<I", 0xFFFFFFFF) + good[8:],
        "bad-length-cuts-text": good[:4] + struct.pack("<I", 20) + good[8:],
        "bad-cut-in-the-middle": good[: len(good) // 2],
        "bad-not-xml": blob("PARAMETERS topValue=-9.5"),
        "bad-white-space": blob("   "),
        "bad-unclosed-root": blob('<PARAMETERS><PARAM id="topValue" value="-9.5"/>'),
        "bad-root-name": blob(tree(OTHERS, root="STATE")),
        "bad-root-named-like-a-child": blob(tree(OTHERS, root="PARAM")),
        "bad-root-with-prefix": blob(tree(OTHERS, root="MYPARAMETERS")),
        "bad-wrapped": blob("<WRAP>" + tree(OTHERS, declaration=False) + "</WRAP>"),
    }
    return seeds


# ---- process inputs ---------------------------------------------------------------------

def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def f32(v):
    return struct.pack("<f", v)


def i32(v):
    return struct.pack("<i", v)


def sine(amplitude_32ths, period, hostile=()):
    """Signal kind 2: a sine, then (position, hostile value index) pairs."""
    out = u8(2) + u8(amplitude_32ths) + u8(period - 2) + u8(len(hostile))
    for position, which in hostile:
        out += u16(position) + u8(which)
    return out


def raw(values):
    return u8(0) + b"".join(f32(v) for v in values)


def constant(value):
    return u8(3) + f32(value)


def pcm(scale, values):
    return u8(1) + u8(scale) + b"".join(struct.pack("<h", v) for v in values)


def block(length, *signals, changes=0, settings=b""):
    return u8(changes) + settings + u16(length) + b"".join(signals)


def grid(step):
    return u8(0) + u16(step)


def edge(index):
    return u8(1) + u8(index)


def wild(value):
    return u8(2) + f32(value)


def process_seeds():
    stereo_sine = sine(32, 100), sine(32, 77)
    return {
        "stereo-sine-default-settings": u8(0) + block(512, *stereo_sine) + block(1024, *stereo_sine),
        "prepared-first": u8(2) + block(512, *stereo_sine),
        "editor-being-built": u8(2) + block(256, *stereo_sine) + block(600, sine(64, 40), sine(96, 13), changes=0x20),
        "threshold-clamped": u8(0) + block(700, *stereo_sine, changes=0x02 | 0x40, settings=edge(0)),
        "hostile-samples": u8(0)
        + block(64, sine(32, 9, [(k * 4, k) for k in range(14)]), sine(16, 5, [(63, 0), (0, 2)])),
        "raw-floats": u8(1) + block(8, raw([float("nan"), float("inf"), -float("inf"), 3.4e38, -3.4e38, 1e-45, -0.0, 0.5])),
        "curve-modes-mono": u8(1)
        + block(300, sine(40, 50), changes=0x10, settings=u8(0))
        + block(300, sine(40, 50), changes=0x10, settings=u8(1))
        + block(300, sine(40, 50), changes=0x10, settings=u8(2))
        + block(300, sine(40, 50), changes=0x10, settings=u8(255) + i32(7)),
        "silence-after-negative": u8(1) + block(3, raw([0.5, 0.25, -0.5])) + block(2000, constant(0.0)),
        "settings-on-the-grid": u8(0)
        + block(400, *stereo_sine, changes=0x0F, settings=grid(1500) + grid(2400) + grid(300) + grid(1200))
        + block(400, *stereo_sine, changes=0x0F, settings=grid(0) + grid(0) + grid(600) + grid(2400)),
        "settings-at-their-edges": u8(0)
        + b"".join(
            block(128, *stereo_sine, changes=0x0F, settings=edge(k) + edge(k + 1) + edge(k + 2) + edge(k))
            for k in range(16)
        ),
        "settings-no-control-makes": u8(0)
        + block(256, pcm(31, [0, 32767, -32768, 1000, -1000, 20000] * 10), pcm(7, [5, -5] * 30),
                changes=0x0F, settings=wild(float("nan")) + wild(float("inf")) + wild(-1e30) + wild(1e30)),
        "host-calls": u8(0)
        + block(100, *stereo_sine, changes=0x80, settings=u8(0))
        + block(100, *stereo_sine, changes=0x80, settings=u8(1))
        + block(0, *stereo_sine),
        "empty-blocks": u8(0) + block(0, *stereo_sine) + block(1, constant(-1.0), constant(1.0)) + block(0, *stereo_sine),
        "longest-block": u8(0) + block(4096, sine(255, 257), sine(255, 3)),
    }


def write(folder, seeds):
    target = HERE / "corpus" / folder
    target.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (target / name).write_bytes(data)


if __name__ == "__main__":
    write("state", state_seeds())
    write("process", process_seeds())
