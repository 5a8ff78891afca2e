"""The boundary with the C interface: the generated modules are what the header and the
library give, every function, constant and struct of the header has its exact counterpart,
and the typed classes stand up to mypy."""
import ctypes
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import tz37
from tz37 import _capi, _kinds

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "scripts"))
import capi_decl  # noqa: E402
import gen_python  # noqa: E402

PACKAGE = ROOT / "bindings" / "python" / "tz37"

# Each C type of the header and the ctypes type that must stand for it.
C_TYPES = {
    "void": None, "int": ctypes.c_int, "int32_t": ctypes.c_int32, "double": ctypes.c_double,
    "size_t": ctypes.c_size_t, "const char*": ctypes.c_char_p, "const char**": ctypes.POINTER(ctypes.c_char_p),
    "int*": ctypes.POINTER(ctypes.c_int), "int32_t*": ctypes.POINTER(ctypes.c_int32),
    "const int32_t*": ctypes.POINTER(ctypes.c_int32), "double*": ctypes.POINTER(ctypes.c_double),
    "const double*": ctypes.POINTER(ctypes.c_double), "void*": ctypes.c_void_p,
    "const void*": ctypes.c_void_p, "unsigned char*": ctypes.c_void_p,
    "const unsigned char*": ctypes.c_void_p, "tz37_model*": ctypes.c_void_p,
    "const tz37_model*": ctypes.c_void_p, "const tz37_attr*": ctypes.POINTER(_capi.tz37_attr),
    "tz37_read_info*": ctypes.POINTER(_capi.tz37_read_info),
    "tz37_left_out*": ctypes.POINTER(_capi.tz37_left_out),
    "tz37_abort_fn": _capi.tz37_abort_fn, "tz37_keep_fn": _capi.tz37_keep_fn,
}

# Functions of the header that the package does not call, and why.
NOT_CALLED = {
    "tz37_status_name": "Status names the statuses",
    "tz37_replace_kept": "replace() uses tz37_replace_kept_n, which reads exactly the entity count",
    "tz37_send_if": "the sends take the choice as flags, which cost no call back per entity",
    "tz37_exchange_path": "names the Python interpreter's folder, not the script's: kit.exchange_file()",
    "tz37_get_number": "the fields go by id", "tz37_set_number": "the fields go by id",
    "tz37_get_integer": "the fields go by id", "tz37_set_integer": "the fields go by id",
    "tz37_get_text": "the fields go by id", "tz37_set_text": "the fields go by id",
    "tz37_kind_name": "the kinds come with the generated classes",
    "tz37_kind_number": "the kinds come with the generated classes",
    "tz37_add_value_count": "tz37_add names a wrong count",
}


def test_the_generated_modules_are_what_the_header_and_the_library_give():
    p = subprocess.run([sys.executable, str(ROOT / "scripts" / "gen_python.py"), "--check"],
                       capture_output=True, text=True)
    assert p.returncode == 0, p.stdout + p.stderr


def test_every_function_constant_and_struct_of_the_header_has_its_exact_counterpart():
    d = capi_decl.describe()
    assert set(_capi.SIGNATURES) == {f["name"] for f in d["functions"]}
    for f in d["functions"]:
        res, args = _capi.SIGNATURES[f["name"]]
        assert res == C_TYPES[f["ret"]], f["name"]
        assert args == [C_TYPES[p["type"]] for p in f["params"]], f["name"]
    for c in d["constants"]:
        assert getattr(_capi, c["name"]) == c["value"], c["name"]
    enums = [_capi.Status, _capi.Exit, _capi.OpenOption, _capi.Severity, _capi.FieldType, _capi.Role]
    in_enums = {(m.name, m.value) for e in enums for m in e}
    for c in d["constants"]:
        if c["name"] != "TZ37_ABI_VERSION":
            short = re.sub(r"^TZ37_(EXIT_|OPEN_|ROLE_)?", "", c["name"])
            assert (short, c["value"]) in in_enums, c["name"]
    for s in d["structs"]:
        fields = getattr(_capi, s["name"])._fields_
        assert [n for n, _ in fields] == [f["name"] for f in s["fields"]]
        for (_, t), f in zip(fields, s["fields"]):
            assert ctypes.sizeof(t) == 4 * f["count"] and f["type"] == "int32_t"
    for cb in d["callbacks"]:
        proto = getattr(_capi, cb["name"])
        assert proto._restype_ == C_TYPES[cb["ret"]]
        assert list(proto._argtypes_) == [C_TYPES[p["type"]] for p in cb["params"]]
    # The loaded library exports every function, and the package calls each one it binds.
    lib = tz37.load_library()
    source = "".join(f.read_text(encoding="utf-8") for f in PACKAGE.glob("*.py") if f.name != "_capi.py")
    for f in d["functions"]:
        assert hasattr(lib, f["name"])
        called = re.search(r"\b%s\b" % f["name"], source) is not None
        assert called or f["name"] in NOT_CALLED, "%s is bound but never used" % f["name"]
    assert not set(NOT_CALLED) - set(_capi.SIGNATURES)


def test_a_header_changed_on_purpose_fails(tmp_path):
    header = tmp_path / "tz37.h"
    src = capi_decl.HEADER.read_text(encoding="utf-8")
    committed = (PACKAGE / "_capi.py").read_text(encoding="utf-8")
    assert gen_python.capi_module(capi_decl.HEADER) == committed
    for old, new in [("int32_t tz37_entity_count(const tz37_model* m)", "int tz37_entity_count(const tz37_model* m)"),
                     ("#define TZ37_MISUSE 9", "#define TZ37_MISUSE 11"),
                     ("TZ37_API int tz37_pline_end(tz37_model* m);",
                      "TZ37_API int tz37_pline_end(tz37_model* m);\nTZ37_API int tz37_new_thing(int x);")]:
        assert old in src
        header.write_text(src.replace(old, new), encoding="utf-8")
        assert gen_python.capi_module(header) != committed, new


def test_kinds_fields_and_classes_come_from_the_library():
    lib = tz37.load_library()
    assert tz37.KINDS == tuple(lib.tz37_kind_name(k).decode() for k in range(1, 16))
    assert lib.tz37_kind_name(16) is None
    for k, name in enumerate(tz37.KINDS, 1):
        cls = _kinds.CLASSES[k]
        assert cls.__name__ == cls.KIND == name == getattr(tz37.Kind, name.upper())
        f = tz37.fields(name)
        assert list(f) == [n for n, _, _ in _kinds.FIELDS[name]]
        assert [(i.type, i.role) for i in f.values()] == [(t, r) for _, t, r in _kinds.FIELDS[name]]
    assert tz37.fields("Line")["att.Col"] == (tz37.FieldType.INTEGER, tz37.Role.ATTRIBUTE)
    assert repr(tz37.fields(1)["x1"].role) == "<Role.X: 2>"


TYPED_OK = '''
import tz37

def recolour(m: tz37.Model) -> int:
    n = 0
    for e in m.entities():
        e.att.Col = 3
        if isinstance(e, tz37.Line):
            e.x1 = e.x2 + 1
            e.CrvNo = 0
        elif isinstance(e, tz37.Text):
            e.st = e.st + "!"
        elif isinstance(e, tz37.Dim):
            e.lin.att.Col = e.txt.att.Col
        n += e.att.Col
    return n
'''

TYPED_WRONG = '''
import tz37

def recolour(m: tz37.Model) -> None:
    for e in m.entities():
        e.att.Colour = 3
        if isinstance(e, tz37.Line):
            e.x1 = "12"
        if isinstance(e, tz37.Text):
            e.st = 5
'''


def test_mypy_passes_a_typed_tool_and_catches_wrong_names_and_types(tmp_path):
    # mypy is Debian's python3-mypy (scripts/setup.sh): missing, the test fails.
    env = dict(os.environ, MYPYPATH=str(ROOT / "bindings" / "python"))
    results = {}
    for name, code in (("ok", TYPED_OK), ("wrong", TYPED_WRONG)):
        f = tmp_path / ("tool_%s.py" % name)
        f.write_text(code, encoding="utf-8")
        p = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental",
                            "--cache-dir", os.devnull, str(f)], env=env, capture_output=True, text=True,
                           cwd=str(tmp_path))
        results[name] = (p.returncode, p.stdout)
    assert results["ok"][0] == 0, results["ok"][1]
    out = results["wrong"][1]
    assert results["wrong"][0] == 1
    assert re.search(r":6: error: .*\"Att\" has no attribute \"Colour\"", out), out
    assert re.search(r":8: error: Incompatible types in assignment \(expression has type \"str\", variable has type \"float\"\)", out), out
    assert re.search(r":10: error: Incompatible types in assignment \(expression has type \"int\", variable has type \"str\"\)", out), out
