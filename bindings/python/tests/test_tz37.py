"""The Python package: the surface a tool author uses, its errors, and the example tools
against the C++ ones."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import tz37

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "examples"))
from tooltest import BOM, SELECTION, crlf  # noqa: E402


@pytest.fixture
def selection(tmp_path):
    f = tmp_path / "選択 範囲.zar"
    f.write_bytes(BOM + crlf(SELECTION))
    return f


def test_open_reads_the_entities_in_index_order(selection):
    with tz37.open(selection) as m:
        kinds = [e.kind for e in m.entities()]
        assert kinds == ["Line", "Line", "Line", "Circle", "Arc", "Text", "Point", "Mark", "Dim",
                         "Solid4"]
        assert len(m) == 10 and m.block_count == 0 and m.count("Line") == 3
        assert [e.index for e in m] == list(range(10))
        assert m[-1].kind == "Solid4" and m[-1] == m[9]
        with pytest.raises(IndexError):
            m[10]
        t = m[5]
        assert (t.x1, t.y1, t.x2, t.y2, t.st, t.fo) == (0, 0, 1, 0, "文字", "<F>")
        assert (t.att.LGrp, t.att.Lay, t.att.Col, t.cc, t.mh) == (1, 3, 7, 2, 2.5)
        d = m[8]
        assert (d.lin.x2, d.lin.y2, d.txt.st, d.txt.no, d.lin.att.Col) == (3, 4, "5", 2, 3)
        assert m[0].CrvNo == 1 and m[2].CrvNo == 0
        assert m[9].Color == 255 and m[9].att.Col == 10
        assert m[9].fields()["att.Col"] == 10 and "y4" in m[9].fields()
        assert "att" in dir(m[0]) and "Col" in dir(m[0].att)


def test_fields_set_by_name_change_what_is_sent(selection, tmp_path):
    with tz37.open(selection) as m:
        m[3].cr = 4.5
        m[3].att.Col = 5
        m[5].st = "新しい 文字"
        m[8].txt.st = "寸法"
        m[8].lin.x1 = -1
        assert (m[3].cr, m[3].att.Col, m[5].st) == (4.5, 5, "新しい 文字")
        m.init()
        m.send_all(whole=False)
        lines = m.output_lines()
        assert "ci 1 2 4.5" in lines and "lc5" in lines
        assert 'ch 0 0 1 0 "新しい 文字' in lines and 'cs 1 1 1 0 "寸法' in lines
        assert "-1 0 3 4" in lines
        # Bad names and values: errors, and nothing changes.
        with pytest.raises(AttributeError):
            m[3].x1
        with pytest.raises(AttributeError):
            m[3].att.Colour = 1
        with pytest.raises(tz37.Error):
            m[3].att.Col = 1.5
        with pytest.raises(tz37.Error):
            m[5].st = 3
        with pytest.raises(TypeError):
            m[3].cr = "big"
        assert (m[3].cr, m[3].att.Col, m[5].st) == (4.5, 5, "新しい 文字")


def test_move_replace_save_give_the_cpp_example_bytes(selection):
    # The expected bytes of the C++ example move, from its test.
    sys.path.insert(0, str(ROOT / "examples" / "move"))
    want = (ROOT / "examples" / "move" / "test.py").read_text(encoding="utf-8")
    moved = want.split('MOVED = """', 1)[1].split('"""', 1)[0]
    with tz37.open(selection) as m:
        m.move(-0.5, 10)
        assert m.replace(keep=lambda e: True) is True
        m.save(selection)
    assert selection.read_bytes() == BOM + crlf(moved)


def test_replace_keeps_what_keep_chooses_with_polylines_whole(selection):
    with tz37.open(selection) as m:
        seen = []
        m.replace(keep=lambda e: seen.append(e.kind) or e.kind not in ("Text", "Circle"))
        assert len(seen) == len(m)
        out = m.output_lines()
    assert out[0] == "hd" and not any(l.startswith("ch ") or l == "ci 1 2 3" for l in out)
    assert out[-6:] == ["ly2", "lc3", "pl", "0 0 10 0", "10 0 10 10", "#"]


def test_errors_carry_the_librarys_message_and_status(tmp_path):
    missing = tmp_path / "なし.zar"
    with pytest.raises(tz37.Error) as e:
        tz37.open(missing)
    assert str(e.value) == "cannot read %s: no such file" % missing and e.value.status == tz37.IO
    with tz37.from_bytes(b"0 0 1 1\r\n") as m:
        with pytest.raises(tz37.Error) as e:
            m.save(tmp_path / "no folder" / "a.zar")
        assert e.value.status == tz37.IO and isinstance(e.value, OSError)
        with pytest.raises(tz37.Error) as e:
            m.send_line("hd\nhq")
        assert e.value.status == tz37.BAD_ARGUMENT
        with pytest.raises(tz37.Error) as e:
            m.send_one(5)
        assert e.value.status == tz37.NO_SUCH_ENTITY
        with pytest.raises(tz37.Error):
            m.read("\udcff.zar")  # no UTF-8 file name
        with pytest.raises(tz37.Error):
            m.send_all(overrides=[1, 2, 3])
    with pytest.raises(tz37.Error, match="closed"):
        len(m)


def test_the_builder_adds_every_kind_and_polylines(tmp_path):
    with tz37.Model() as m:
        m.utf8 = True
        m.A_LGrp(2)
        m.A_Col(4)
        with m.polyline() as n:
            m.add("Line", 0, 0, 1, 0)
            m.add("Line", 1, 0, 1, 1)
        assert n == 1
        t = m.add("Text", 0, 5, 5, 1, 0, text="注記 A")
        d = m.add("Dim", 0, 0, 3, 4, 1, 1, 1, 0, att={"Col": 6, "Lay": 3})
        assert m.add("Circle", 0, 0, 0) is None  # no radius: refused
        assert m.add("SolidO", 0, 0, 5, 1, 0, 0, 90, 2).kind == "SolidO"
        assert (t.st, d.txt.st, d.att.Col, d.att.Lay) == ("注記 A", "5", 6, 3)
        with pytest.raises(tz37.Error) as e:
            m.add("Block", 0, 0)
        assert e.value.status == tz37.WRONG_KIND
        with pytest.raises(tz37.Error) as e:
            m.add("Line", 0, 0, 1)
        assert e.value.status == tz37.BAD_ARGUMENT
        m.init()
        m.send_all()
        f = tmp_path / "built.zar"
        m.save(f)
    text = f.read_bytes()
    assert text.startswith(BOM + b"lg2\r\n") and "注記 A".encode() in text
    assert b"pl\r\n0 0 1 0\r\n1 0 1 1\r\n#\r\n" in text


def test_version_and_the_library_search():
    # One version everywhere: the CMake project's.
    cmake = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    version = cmake.split("project(tz37 VERSION ", 1)[1].split()[0]
    assert tz37.__version__ == tz37.library_version() == version
    with pytest.raises(OSError, match="nowhere") as e:
        tz37.load_library("/nowhere/libtz37.so.1")
    assert isinstance(e.value, tz37.Error)
    env = dict(os.environ, TZ37_LIBRARY="/nowhere/libtz37.so.1", LD_LIBRARY_PATH="")
    p = subprocess.run([sys.executable, "-c", "import tz37; tz37.Model()"], env=env,
                       cwd=str(ROOT / "bindings" / "python"), capture_output=True, text=True)
    assert p.returncode != 0
    assert "/nowhere/libtz37.so.1 (no such file)" in p.stderr
    assert str(ROOT / "bindings" / "python" / "tz37") in p.stderr


# --- The example tools against the C++ ones ---------------------------------------------------

TOOLS = [("move", "move.py", ["-0.5", "10"]), ("delete-texts", "delete_texts.py", [])]


def python_tool_env():
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(ROOT / "bindings" / "python"),
                                         str(ROOT / "examples" / "python")])
    return env


@pytest.mark.parametrize("name,script,values", TOOLS)
def test_example_passes_the_cpp_examples_test(name, script, values):
    """The C++ example's own test, with the Python tool as the program under test."""
    p = subprocess.run([sys.executable, str(ROOT / "examples" / name / "test.py"),
                        str(ROOT / "examples" / "python" / script), sys.executable],
                       env=python_tool_env(), capture_output=True, text=True)
    assert p.returncode == 0, p.stdout + p.stderr
    assert " 0 failed" in p.stdout


def cpp_example(name):
    exe = Path(os.environ.get("TZ37_EXAMPLES", ROOT / "build" / "examples" / "native")) / name / name
    if not exe.exists():
        pytest.skip("the C++ example %s is not built (examples/run-tests.sh builds it)" % exe)
    return exe


@pytest.mark.parametrize("name,script,values", TOOLS)
def test_example_gives_the_cpp_examples_bytes(name, script, values, tmp_path):
    """Both tools on the same files: the same bytes written, exit code and message."""
    exe = cpp_example(name)
    inputs = {
        "selection": BOM + crlf(SELECTION),
        "ansi": crlf(SELECTION, "cp932"),
        "sample with a block": (ROOT / "samples" / "ZAR_TEMP.TXT").read_bytes(),
    }
    for f in sorted((ROOT / "tests" / "data" / "reader").glob("drawing_*.txt")):
        inputs[f.name] = f.read_bytes()
    for label, data in inputs.items():
        for args in (values, ["x"] * len(values)):
            results = []
            for program in ([str(exe)], [sys.executable, str(ROOT / "examples" / "python" / script)]):
                f = tmp_path / "図面 ファイル.zar"
                f.write_bytes(data)
                p = subprocess.run(program + args + [f.name], cwd=tmp_path, env=python_tool_env(),
                                   capture_output=True)
                results.append((p.returncode, p.stderr.replace(b"delete_texts.py", b"delete-texts"),
                                f.read_bytes()))
            assert results[0] == results[1], (label, args)


def test_pip_installs_the_package_which_finds_the_library_beside_it(tmp_path):
    """pip with Debian's setuptools (no download); the library copied into the installed
    package is found there without TZ37_LIBRARY."""
    src = tmp_path / "src"
    shutil.copytree(ROOT / "bindings" / "python", src, ignore=shutil.ignore_patterns("tests"))
    target = tmp_path / "site"
    p = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps",
                        "--no-index", "--target", str(target), str(src)], capture_output=True, text=True)
    assert p.returncode == 0, p.stdout + p.stderr
    shutil.copy(os.environ["TZ37_LIBRARY"], target / "tz37" / "libtz37.so.1")
    env = {k: v for k, v in os.environ.items() if k not in ("TZ37_LIBRARY", "PYTHONPATH")}
    env["PYTHONPATH"] = str(target)
    code = "import tz37; m = tz37.from_bytes(b'ci 0 0 1\\r\\n'); print(tz37.__file__, m[0].kind)"
    p = subprocess.run([sys.executable, "-c", code], env=env, cwd=str(tmp_path),
                       capture_output=True, text=True)
    assert p.returncode == 0, p.stderr
    assert p.stdout.split() == [str(target / "tz37" / "__init__.py"), "Circle"]
