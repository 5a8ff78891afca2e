#!/usr/bin/env python3
"""Writes the seed inputs of api_fuzz into api_corpus/ and its dictionary api.dict.

Each seed spells a short program of library calls in the byte form that ApiCalls.cpp
decodes; the operation numbers are read from its `enum class Op`, so the seeds follow
that list. Every argument uses the decoder's raw forms, which do not depend on its
tables of telling values.
"""
import pathlib
import re
import struct

HERE = pathlib.Path(__file__).resolve().parent
SRC = (HERE / "ApiCalls.cpp").read_text(encoding="utf-8")

ops = re.search(r"enum class Op : uint8_t \{(.*?)\};", SRC, re.S).group(1)
ops = re.sub(r"//[^\n]*", "", ops)
OP = {name.strip(): i for i, name in enumerate(n for n in ops.split(",") if n.strip())}
N_TEXTS = len(re.findall(r'u"', re.search(r"kTexts\[\] = \{(.*?)\};", SRC, re.S).group(1)))
FILE = {"ZAR_TEMP.TXT": 0, "b.zar": 1, "missing/c.zar": 2, "": 3, ".": 4}


def i32(v):
    return b"\xF0" + struct.pack("<i", v)


def f64(v):
    return b"\xE8" + struct.pack("<d", v)


def text(s):
    """A text of up to 23 code units, each raw."""
    units = s.encode("utf-16-le")
    assert len(units) // 2 < 24
    out = bytes([N_TEXTS + len(units) // 2])
    for k in range(0, len(units), 2):
        out += b"\xFF" + units[k:k + 2]
    return out


def own_text(s):
    return b"\x00" + text(s)  # a text argument of its own, not one of the model's


def model_text(source, index):
    """Source 1 a stored text, 2 its font, 3 a dimension's text, 4 an output line."""
    return bytes([0xE0 + (source - 1 - 0xE0) % 5]) + i32(index)


def call(name, *args):
    return bytes([OP[name]]) + b"".join(args)


def reals(*vs):
    return b"".join(f64(v) for v in vs)


def attr_own(*vs):
    return b"\x00" + b"".join(i32(v) for v in vs)


def attr_model(kind, index, part=0):
    """The block of record `index` of a kind; part 1 and 2 are a dimension's line and text."""
    return bytes([((9 + part) << 4) | (kind - 1)]) + i32(index)


def adder(name, args, at=None):
    return call(name, args, b"\x01" + at) if at else call(name, args, b"\x00")


def repeat(times, body):
    return bytes([OP["Repeat"], (times - 2) // 8]) + body


def field(sel, *args):
    return call("SetField", bytes([sel]), *args)


INF = float("inf")
NAN = float("nan")
EVERY_ADDER = [
    ("A_Line", reals(0, 0, 10, 0)),
    ("A_Ten", reals(1, 2)),
    ("A_Mark", reals(1, 2, 0, 45) + i32(20)),
    ("A_Circle", reals(5, 5, 2)),
    ("A_Arc", reals(0, 0, 3, 0, 90, 0, 1)),
    ("A_Text", i32(3) + reals(0, 0, 1, 0) + own_text(" a\u3000b ")),
    ("A_Dim", reals(0, 0, 3, 4, 1, 1, 1, 0) + own_text("")),
    ("A_Solid2", reals(0, 0, 1, 1)),
    ("A_Solid3", reals(0, 0, 1, 0, 0, 1)),
    ("A_Solid4", reals(0, 0, 1, 0, 1, 1, 1, 1)),
    ("A_SolidC", reals(0, 0, 2, 1, 1, 0, 90) + i32(5)),
    ("A_SolidD", reals(0, 0, 2, 1, 1, 0, 90) + i32(100)),
    ("A_SolidO", reals(0, 0, 2, 1, 1, 0, 90, 1)),
    ("A_SolidG", reals(0, 0, 2, 1, 1, 0, 90, 0.5)),
]
KIND = {"A_Line": 1, "A_Ten": 5, "A_Mark": 6, "A_Circle": 2, "A_Arc": 3, "A_Text": 4,
        "A_Dim": 7, "A_Solid2": 9, "A_Solid3": 10, "A_Solid4": 11, "A_SolidC": 12,
        "A_SolidD": 13, "A_SolidO": 14, "A_SolidG": 15}
KEEP_ALL = b"".join(i32(-1) for _ in range(8))

seeds = {}

# Every setter and adder, each adder again with the block of its own newest record, then
# both re-emissions and a save that is read back.
body = call("S_Init") + field(0, b"\x01")
body += call("A_LGrp", i32(2)) + call("A_Lay", i32(10)) + call("A_Col", i32(12), i32(1))
body += call("A_Ltp", i32(20), i32(1)) + call("A_Wid", i32(-1)) + call("A_Mbs", i32(9))
body += call("A_Mjs", i32(0), reals(2.5, 2.5, 0), i32(3), i32(0)) + call("A_Font", own_text("<>"))
body += call("A_PCol", i32(5), i32(0)) + call("A_SCol", i32(255)) + call("A_SColRGB", i32(1), i32(2), i32(300))
body += call("A_Attr", i32(31))
for name, args in EVERY_ADDER:
    body += adder(name, args)
for name, args in EVERY_ADDER:
    body += adder(name, args, attr_model(KIND[name], -1, 2 if name == "A_Dim" else 0))
body += call("S_EntAll", KEEP_ALL) + call("S_EntAllp", i32(3), i32(4), i32(10), i32(2), i32(1), i32(5), i32(2), i32(65280))
body += call("SaveTempFile", b"\x00") + call("OpenTempFile", b"\x00")
seeds["builder-every-kind"] = body

# Lists crossing their first block while the new record copies a block, and a text, from
# the list that grows.
body = repeat(1002, adder("A_Line", reals(0, 0, 1, 1), attr_model(1, 0)))
body += adder("A_Text", i32(0) + reals(0, 0, 1, 0) + own_text("x"))
body += repeat(1002, adder("A_Text", i32(1) + reals(0, 0, 0, 1) + model_text(1, 0), attr_model(4, 0)))
body += repeat(1002, adder("A_Dim", reals(0, 0, 5, 0, 0, 1, 1, 0) + model_text(3, 0), attr_model(7, 0, 1)))
body += call("S_Init") + call("S_EntAllp", KEEP_ALL) + call("SaveTempFile", b"\x01")
seeds["blocks-and-aliases"] = body

# A host's drawing read, re-emitted with polylines regrouped, saved and read again.
drawing = (HERE.parent / "data/reader/drawing_utf8_bom.txt").read_bytes()
body = call("WriteFile", b"\x00", struct.pack("<H", len(drawing)) + drawing)
body += call("OpenTempFile", b"\x00") + call("S_Init") + call("S_EntAllp", KEEP_ALL)
body += field(10, i32(0), i32(1000000)) + call("S_EntAllp", KEEP_ALL)
body += call("SaveTempFile", b"\x00") + call("OpenTempFile", b"\x00") + call("S_EntAll", KEEP_ALL)
seeds["read-reemit-save"] = body

# Every attribute and entity command once, with z lines before each entity.
body = call("S_Init") + field(0, b"\x01") + field(1, b"\x01")
body += call("S_LGrp", i32(2)) + call("S_Lay", i32(-1)) + call("S_Col", i32(12), i32(1))
body += call("S_Ltp", i32(15), i32(1)) + call("S_Wid", i32(40000)) + call("S_Mjs", i32(0), reals(2.5, 2.5, 0), i32(1), i32(0))
body += call("S_Mbs", i32(9)) + call("S_Font", own_text("a\tb")) + call("S_PCol", i32(3), i32(0))
body += call("S_SCol", i32(255)) + call("S_SColRGB", i32(0), i32(0), i32(300))
body += call("S_AttrInts", i32(1), i32(0), i32(1), i32(1), i32(0)) + call("S_AttrBool", b"\x1f")
for name, args in [("S_Line", reals(1, 2, 3.5, 4)), ("S_Ten", reals(1, 2)),
                   ("S_Mark", reals(1, 2, 0, 45) + i32(20)), ("S_Circle", reals(0, 0, 1)),
                   ("S_Arc", reals(0, 0, 1, 0, 90, 1, 1)),
                   ("S_Text", i32(-1) + reals(0, 0, 0, 1) + own_text(" x\r\n\"y")),
                   ("S_Dim", reals(0, 0, 3, 4, 0, 0, 1, 0) + own_text("\u3000")),
                   ("S_Solid2", reals(0, 0, 1, 1)), ("S_Solid3", reals(0, 0, 1, 0, 0, 1)),
                   ("S_Solid4", reals(0, 0, 0, 0, 1, 0, 1, 1)),
                   ("S_SolidC", reals(0, 0, 1, 1, 1, 0, 90) + i32(-1)),
                   ("S_SolidD", reals(0, 0, 1, 1, 1, 0, 90) + i32(0)),
                   ("S_SolidO", reals(0, 0, 1, 1, 1, 0, 90, 0.5)),
                   ("S_SolidG", reals(0, 0, 1, 1, 1, 0, 90, 0.5))]:
    body += call("S_AttrInt", i32(24)) + call(name, args)
body += call("S_PLineSet", reals(0, 0, 1, 0)) + call("S_PLineSet", reals(1, 0, 1, 0))
body += call("S_PLineStart") + call("S_PLine") + call("S_PLineEnd") + call("S_PLineReset") + call("S_PLine")
body += call("S_Comment", own_text("a\u0000b\u0001")) + field(8, reals(0, 0, 420, 297)) + call("S_Area")
body += call("SendMem", own_text("own\tline")) + call("SaveTempFile", b"\x01") + call("OpenTempFile", b"\x01")
seeds["every-command"] = body

# Numbers that are not finite, in every command that takes a Double.
body = call("S_Init")
for name, args in [("S_Line", reals(NAN, 0, 1, 1)), ("S_Ten", reals(0, INF)),
                   ("S_Mark", reals(0, 0, NAN, 0) + i32(1)), ("S_Circle", reals(0, 0, INF)),
                   ("S_Arc", reals(0, 0, 1, NAN, 0, 1, 1)),
                   ("S_Text", i32(0) + reals(0, 0, NAN, NAN) + own_text("t")),
                   ("S_Dim", reals(0, 0, INF, 0, 0, 0, 1, 0) + own_text("")),
                   ("S_Solid2", reals(0, 0, -INF, 1)), ("S_Solid3", reals(0, 0, 1, 0, NAN, 1)),
                   ("S_Solid4", reals(0, 0, 0, 0, 1, 0, 1, INF)),
                   ("S_SolidC", reals(0, 0, 1, 1, NAN, 0, 90) + i32(0)),
                   ("S_SolidD", reals(0, 0, 1, 1, 1, INF, 90) + i32(0)),
                   ("S_SolidO", reals(0, 0, 1, 1, 1, 0, 90, NAN)),
                   ("S_SolidG", reals(0, 0, INF, 1, 1, 0, 90, 0.5))]:
    body += call("S_AttrInt", i32(31)) + call(name, args)
body += call("S_Mjs", i32(0), reals(NAN, 1, 1), i32(1), i32(0)) + field(8, reals(INF, 0, 0, 0)) + call("S_Area")
for name, args in EVERY_ADDER:
    body += adder(name, args.replace(f64(0), f64(NAN), 1))
body += call("S_EntAll", KEEP_ALL) + call("SaveTempFile", b"\x00")
seeds["not-finite"] = body

# Escape at the second poll of a model of 250 entities, in both re-emissions.
body = repeat(250, adder("A_Circle", reals(0, 0, 1))) + call("SendMem", own_text("before"))
body += call("SetEscape", struct.pack("<I", 2)) + call("S_EntAll", KEEP_ALL)
body += call("SetEscape", struct.pack("<I", 4)) + repeat(10, adder("A_Line", reals(0, 0, 1, 0)))
body += field(10, i32(3), i32(2)) + call("S_EntAllp", KEEP_ALL) + call("SaveTempFile", b"\x00")
seeds["escape"] = body

# Calls out of their usual order: after DataFree and StopZarGaibu, files that cannot be.
body = adder("A_Line", reals(0, 0, 1, 0)) + call("DataFree") + call("S_EntAll", KEEP_ALL)
body += call("SendMem", own_text("x")) + call("StopZarGaibu") + call("StopZarGaibu")
body += call("DataInit") + call("OpenTempFile", b"\x02") + call("SaveTempFile", b"\x02")
body += call("SaveTempFile", b"\x03") + call("SaveTempFile", b"\x04") + call("OpenTempFile", b"\x04")
body += call("S_Comment", model_text(4, 0)) + call("CopyEntAttr", attr_model(1, 0), attr_own(1, 2, 3, 4, 5, 6, 7))
seeds["odd-order"] = body

out = HERE / "api_corpus"
out.mkdir(exist_ok=True)
for name, data in seeds.items():
    (out / name).write_bytes(data)

# Dictionary: the raw forms of the values that matter most, and a thousand-fold repeat.
entries = {
    "nan": f64(NAN), "inf": f64(INF), "minus_inf": f64(-INF), "tol": f64(1e-10),
    "huge": f64(1e300), "int_min": i32(-2**31), "repeat_1002": bytes([OP["Repeat"], 125]),
    "lone_high": b"\xFF\x00\xD8", "lone_low": b"\xFF\x00\xDC", "ideographic_space": b"\xFF\x00\x30",
}
with open(HERE / "api.dict", "w", encoding="ascii") as f:
    f.write("# Raw argument forms of api_fuzz (written by make_api_seeds.py).\n")
    for k, v in entries.items():
        f.write(k + '="' + "".join("\\x%02x" % b for b in v) + '"\n')
