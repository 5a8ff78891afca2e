"""Typed entities and columns, the tool kit, and the answer read back, checked and drawn."""
import array
import os
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest

import tz37
from tz37 import kit

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "examples"))
from tooltest import BOM, SELECTION, crlf  # noqa: E402


@pytest.fixture
def selection(tmp_path):
    f = tmp_path / "ZAR_TEMP.TXT"
    f.write_bytes(BOM + crlf(SELECTION))
    return f


def test_entities_are_typed_and_reached_by_attribute_item_or_column(selection):
    with tz37.open(selection) as m:
        es = m.entities()
        assert [type(e).__name__ for e in es] == [e.kind for e in es]
        assert isinstance(es[0], tz37.Line) and isinstance(es[0], tz37.Entity) and m[8].kind == tz37.Kind.DIM
        line, circle, dim = es[0], es[3], es[8]
        assert (line.x2, line["x2"], line.att.Col, line["att.Col"]) == (10.0, 10.0, 3, 3)
        assert isinstance(dim.lin, tz37.DimLin) and dim.lin.att.Col == dim["lin.att.Col"] == 3
        line.x1 = 2
        line["y1"] = -1.5
        circle.att.Col = 9
        dim.txt.st = "12"
        assert (line.x1, line.y1, circle["att.Col"], dim.txt.st) == (2.0, -1.5, 9, "12")
        cols = m.column("att.Col")
        assert isinstance(cols, array.array) and cols.typecode == "i"
        assert list(cols) == [e.att.Col for e in es]
        assert list(m.column("cr")) == [0, 0, 0, 3, 3, 0, 0, 0, 0, 0]
        assert m.column_has("cr") == bytes([0, 0, 0, 1, 1, 0, 0, 0, 0, 0])
        # A fifth of them recoloured, by flags or by a choice of entity; all or nothing.
        cols = array.array("i", [5] * len(m))
        m.set_column("att.Col", cols, which=[i % 5 == 0 for i in range(len(m))])
        assert list(m.column("att.Col"))[:6] == [5, 3, 3, 9, 3, 5]
        m.set_column("cr", [7.5] * len(m), which=lambda e: e.kind == "Circle")
        assert circle.cr == 7.5 and es[4].cr == 3
        with pytest.raises(tz37.FieldError):
            m.set_column("cr", [1.0] * len(m), which=lambda e: e.kind in ("Circle", "Line"))
        assert circle.cr == 7.5
        m.init()
        m.send_all(whole=False)
        assert "ci 1 2 7.5" in m.output_lines()


def test_the_kit_takes_layers_numbers_and_refuses_safely(tmp_path, selection):
    assert kit.parse_layer("2-a") == kit.Layer(2, 10) and str(kit.Layer(2, 10)) == "2-A"
    for bad in ("1", "10-0", "1-G", " 0-3", "0-3\0"):
        assert kit.parse_layer(bad) is None, bad
    assert kit.format_layer((1, 16)) == "1-?"
    assert tz37.parse_number("-0.5") == -0.5 and tz37.parse_number("1,5") is None
    assert tz37.parse_number("1\0") is None
    assert (tz37.EXIT_DONE, tz37.EXIT_REFUSED, int(tz37.Exit.ABORTED)) == (0, 4, 3)
    with tz37.open(selection) as m:
        assert m.count_left_out().total == 0 and all(kit.can_send(e) for e in m)
        m[3].cr = 0  # a circle of no radius is not drawn again
        left = kit.count_left_out(m)
        assert (left.total, left.degenerate[2], left.blocks) == (1, 1, 0)
        assert kit.count_left_out(m, keep=lambda e: e.kind != "Circle").total == 0
    sample = ROOT / "samples" / "ZAR_TEMP.TXT"  # holds block insertions
    tool = tmp_path / "tools"
    tool.mkdir()
    (tool / "ZAR_TEMP.TXT").write_bytes(sample.read_bytes())
    script = tool / "keep_all.py"
    script.write_text(
        "import sys\nfrom tz37 import kit\n"
        "t = kit.Tool('keep-all [FILE]', 0)\n"
        "exit = t.arguments(sys.argv, [])\n"
        "if exit < 0:\n"
        "    m, exit = t.read()\n"
        "    if m is not None:\n"
        "        exit = t.refuse_left_out(m)\n"
        "        if exit < 0:\n"
        "            exit = t.replace(m, lambda e: True)\n"
        "sys.exit(exit)\n", encoding="utf-8")
    env = dict(os.environ, PYTHONPATH=str(ROOT / "bindings" / "python"))
    # The exchange file beside the script, whatever the working folder.
    p = subprocess.run([sys.executable, str(script)], cwd=str(tmp_path), env=env, capture_output=True, text=True)
    assert p.returncode == 4, p.stderr
    assert p.stderr.startswith("keep_all: ") and "block insertion" in p.stderr
    assert (tool / "ZAR_TEMP.TXT").read_bytes() == sample.read_bytes()
    p = subprocess.run([sys.executable, str(script), str(selection)], env=env, capture_output=True, text=True)
    assert p.returncode == 0, p.stderr
    assert selection.read_bytes().startswith(BOM + b"hd\r\n")
    p = subprocess.run([sys.executable, str(script), str(tmp_path / "none.zar")], env=env,
                       capture_output=True, text=True)
    assert p.returncode == 1 and "no such file" in p.stderr


def test_the_answer_reads_back_checks_and_draws(selection, tmp_path):
    with tz37.open(selection) as m:
        m.replace()
        m.save(selection)
        kinds = [e.kind for e in m.entities() if e.kind != "Block"]
    with tz37.read_answer(selection) as a:
        assert sorted(e.kind for e in a.entities()) == sorted(kinds)
        circles = [e for e in a.entities() if isinstance(e, tz37.Circle)]
        texts = [e for e in a.entities() if isinstance(e, tz37.Text)]
        assert [(c.cx, c.cy, c.cr, c.att.Col) for c in circles] == [(1, 2, 3, 3)]
        assert [(t.st, t.att.Col, t.att.Lay) for t in texts] == [("文字", 7, 3)]
        svg = ET.fromstring(a.to_svg())
        assert svg.tag.endswith("svg")
    assert [f for f in tz37.check(selection) if f.severity == "error"] == []
    bad = tmp_path / "bad.txt"
    bad.write_bytes(b"lc3\r\nhd\r\nqq 1 2\r\n")
    findings = tz37.check(bad)
    errors = [f for f in findings if f.severity == "error"]
    assert {f.line for f in errors} >= {2, 3}
    assert all(f.message and isinstance(f.text, str) for f in findings)
    assert [f.text for f in errors if f.line == 3] == ["qq 1 2"]
    with pytest.raises(FileNotFoundError):
        tz37.check(tmp_path / "none.txt")
