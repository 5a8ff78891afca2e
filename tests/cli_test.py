#!/usr/bin/env python3
"""tz37-cli as an author's CI runs it: the drawing parsed as XML, one PNG checked by pixel,
the exit codes of check, diff, and Japanese paths.

usage: cli_test.py CLI DATA_DIR WORK_DIR [--wine RUNNER]
With --wine, CLI is the Windows exe, run through RUNNER under Wine (paths as Z:...); the PNG
part is left out there (no renderer inside Wine)."""
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET
import zlib

CLI, DATA, WORK = sys.argv[1:4]
RUNNER = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--wine" else None
SVG = "{http://www.w3.org/2000/svg}"
# A folder with Japanese and a space in its name, as authors' folders often have.
JP = os.path.join(WORK, "図面 テスト")


def host_path(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\") if RUNNER else p


def run(*args):
    cmd = ([RUNNER] if RUNNER else []) + [CLI] + [a if a.startswith("-") or "/" not in a
                                                  else host_path(a) for a in args]
    r = subprocess.run(cmd, capture_output=True, timeout=300)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def png_pixels(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + bpp]) for i in range(0, stride, bpp)])
        prev = line
    return w, h, rows


class Cli(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(JP, ignore_errors=True)
        os.makedirs(JP)
        for name in ("every_kind.txt", "answer.txt", "faulty_answer.txt"):
            shutil.copy(os.path.join(DATA, name), os.path.join(JP, name))

    def test_check_exit_codes_and_findings(self):
        code, out, err = run("check", os.path.join(JP, "every_kind.txt"))
        self.assertEqual(code, 0, err)
        self.assertEqual(out, "")
        self.assertIn("exchange file", err)
        code, out, err = run("check", os.path.join(JP, "answer.txt"))
        self.assertEqual(code, 0, out + err)
        code, out, _ = run("check", os.path.join(JP, "faulty_answer.txt"))
        self.assertEqual(code, 1)
        lines = out.splitlines()
        # Every finding on its own line, beginning with its line number.
        self.assertTrue(all(re.match(r"^\d+: (error|warning): ", l) for l in lines), out)
        errors = [int(l.split(":")[0]) for l in lines if ": error: " in l]
        self.assertEqual(errors, [13, 14, 15, 16])
        self.assertIn('unknown keyword "xx"', lines[0])
        code, _, err = run("check", os.path.join(JP, "missing.txt"))
        self.assertEqual(code, 2)
        self.assertIn("no such file", err)
        self.assertEqual(run("check")[0], 2)
        self.assertEqual(run("frobnicate", "x")[0], 2)

    def test_info_and_diff(self):
        code, out, _ = run("info", os.path.join(JP, "every_kind.txt"))
        self.assertEqual(code, 0)
        self.assertIn("entities: 17", out)
        self.assertIn("sheet: 420 x 297", out)
        self.assertIn("  Line: 3", out)
        code, out, _ = run("diff", os.path.join(JP, "every_kind.txt"), os.path.join(JP, "answer.txt"))
        self.assertEqual(code, 0)
        self.assertIn("deletes the 17 selected entities", out)
        self.assertIn("colour 2 -> 103: 2", out)
        self.assertIn("block insertions (no command draws them): 1", out)

    def test_svg_holds_one_element_per_entity_at_its_place(self):
        out = os.path.join(JP, "every_kind.svg")
        code, _, err = run("draw", os.path.join(JP, "every_kind.txt"), "-o", out)
        self.assertEqual(code, 0, err)
        root = ET.parse(out).getroot()
        drawing = root.find(SVG + "g")
        self.assertEqual(drawing.get("class"), "drawing")
        # The host's y axis up: the group's matrix turns y round.
        a, b, c, d, _, _ = map(float, re.findall(r"[-\d.e]+", drawing.get("transform")))
        self.assertGreater(a, 0)
        self.assertAlmostEqual(d, -a)
        self.assertEqual((b, c), (0, 0))
        items = [e for e in drawing if e.get("data-kind")]
        kinds = {}
        for e in items:
            kinds[e.get("data-kind")] = kinds.get(e.get("data-kind"), 0) + 1
        self.assertEqual(kinds, {"line": 3, "circle": 1, "arc": 1, "text": 1, "point": 1,
                                 "mark": 1, "dim": 1, "block": 1, "solid2": 1, "solid3": 1,
                                 "solid4": 1, "solidc": 1, "solide": 1, "solido": 1, "solidg": 1})
        self.assertEqual([int(e.get("data-i")) for e in items], list(range(17)))
        by = {}
        for e in items:
            by.setdefault(e.get("data-kind"), e)
        line = by["line"]
        self.assertEqual([line.get(k) for k in ("x1", "y1", "x2", "y2")], ["0", "0", "100", "0"])
        self.assertEqual(line.get("stroke"), "#000000")  # colour 2
        circle = by["circle"]
        self.assertEqual((circle.get("cx"), circle.get("cy"), circle.get("r")), ("50", "50", "10"))
        text = by["text"]
        self.assertEqual((text.get("x"), text.get("y"), text.text), ("10", "20", "平面図 ABC"))
        self.assertEqual(text.get("fill"), "#0000ff")  # the free size's colour 6
        self.assertIn("ＭＳ ゴシック", text.get("font-family"))
        self.assertEqual(by["point"].get("cx"), "30")
        self.assertEqual(by["solid3"].get("points"), "0,70 10,70 5,80")
        self.assertEqual(by["solid3"].get("fill"), "#00ff00")  # lc10 65280
        self.assertEqual(by["solid2"].get("stroke"), "#ff0000")  # lc10 255
        self.assertEqual(by["solid4"].get("points"), "20,60 30,60 30,70 20,70")
        self.assertEqual((by["arc"].get("data-cx"), by["arc"].get("data-cy")), ("50", "50"))
        self.assertTrue(by["arc"].get("d").startswith("M"))
        self.assertEqual(by["block"].get("data-x"), "70")
        dim = by["dim"]
        dline = dim.find(SVG + "line")
        self.assertEqual((dline.get("y1"), dline.get("x2")), ("-10", "100"))
        self.assertEqual(dim.find(SVG + "text").text, "100")
        # Applied: after "hd" only the answer's four entities.
        out2 = os.path.join(JP, "applied.svg")
        code, _, err = run("draw", os.path.join(JP, "every_kind.txt"), "--answer",
                           os.path.join(JP, "answer.txt"), "-o", out2)
        self.assertEqual(code, 0, err)
        applied = [e for e in ET.parse(out2).getroot().iter() if e.get("data-kind")]
        self.assertEqual(len(applied), 4)
        self.assertEqual(applied[0].get("stroke"), "#00ff00")  # colour 103

    @unittest.skipIf(RUNNER, "no renderer inside Wine")
    def test_png_by_pixel(self):
        svg = os.path.join(WORK, "pixels.svg")
        png = os.path.join(WORK, "pixels.png")
        self.assertEqual(run("draw", os.path.join(JP, "every_kind.txt"), "--width", "600", "-o", svg)[0], 0)
        code, _, err = run("draw", os.path.join(JP, "every_kind.txt"), "--width", "600", "-o", png)
        self.assertEqual(code, 0, err)
        group = ET.parse(svg).getroot().find(SVG + "g")
        s, _, _, _, tx, ty = map(float, re.findall(r"[-\d.e]+", group.get("transform")))
        w, h, rows = png_pixels(png)
        self.assertEqual(w, 600)

        def at(x, y):
            return rows[int(round(ty - s * y))][int(round(tx + s * x))][:3]

        self.assertEqual(at(25, 65), (0, 0, 255))   # inside the four-point solid, colour 6
        self.assertEqual(at(5, 73), (0, 255, 0))    # inside the triangle, lc10 65280
        self.assertEqual(at(5, 60), (255, 0, 0))    # on the two-point solid, lc10 255
        self.assertEqual(at(85, 5), (255, 255, 255))  # nothing drawn there
        # The circle's lowest point, colour 2 (black), a thin line smoothed at its edges.
        self.assertTrue(all(v < 200 for v in at(50, 40)), at(50, 40))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
