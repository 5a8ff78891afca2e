#!/usr/bin/env python3
"""The C interface as data, read from include/tz37/tz37.h: the one description that the
bindings' generators and drift tests take.

    python3 scripts/capi_decl.py [HEADER]      # prints the description as JSON

The header is parsed, not compiled: it keeps to a small, regular form (one `TZ37_API`
declaration per function, ending at its `;`; one `#define TZ37_... value /**< doc */` per
constant; typedefs of structs of int32_t fields and of function pointers), and anything
outside that form fails here rather than going unseen.
"""
from __future__ import annotations

import json
import re
import sys
from pathlib import Path
from typing import Any, Dict, List

HEADER = Path(__file__).resolve().parent.parent / "include" / "tz37" / "tz37.h"

_COMMENT = re.compile(r"/\*.*?\*/", re.S)
_DEFINE = re.compile(r"^#define\s+(TZ37_[A-Z0-9_]+)\s+(-?\d+)\s*(?:/\*\*<\s*(.*?)\s*\*/)?\s*$")
_FUNC = re.compile(r"TZ37_API\s+(?P<ret>[\w\s\*]+?)\s*(?P<name>tz37_\w+)\s*\((?P<params>[^)]*)\)\s*;",
                   re.S)
_STRUCT = re.compile(r"typedef\s+struct\s+(\w+)\s*\{(?P<body>.*?)\}\s*(\w+)\s*;", re.S)
_FIELD = re.compile(r"^\s*(?P<type>[\w\s]+?)\s+(?P<name>\w+)(?:\[(?P<n>\d+)\])?\s*;\s*(?:/\*\*<\s*(?P<doc>.*?)\s*\*/)?",
                    re.M)
_FNPTR = re.compile(r"typedef\s+(?P<ret>[\w\s\*]+?)\s*\(\s*\*\s*(?P<name>\w+)\s*\)\s*\((?P<params>[^)]*)\)\s*;")


def _type(text: str) -> str:
    """A C type in one canonical spelling: "const char *" -> "const char*"."""
    t = re.sub(r"\s+", " ", text.strip())
    t = re.sub(r"\s*\*", "*", t)
    return t


def _params(text: str) -> List[Dict[str, str]]:
    text = text.strip()
    if text in ("", "void"):
        return []
    out = []
    for p in text.split(","):
        m = re.match(r"^(?P<type>.*?)(?P<name>\w+)$", p.strip(), re.S)
        if not m:
            raise ValueError("unreadable parameter: %r" % p)
        out.append({"name": m.group("name"), "type": _type(m.group("type"))})
    return out


def _doc(text: str) -> str:
    """The first sentence block of a Doxygen comment, as plain text."""
    lines = [re.sub(r"^\s*\*?\s?", "", l) for l in text.strip().splitlines()]
    body = []
    for l in lines:
        if l.startswith("@") and body:
            break
        if l.startswith("@"):
            continue
        body.append(l)
    text = re.sub(r"\s+", " ", " ".join(body)).strip()
    return re.split(r"\s@(?:return|param)\b", text)[0].strip()


def describe(header: Path = HEADER) -> Dict[str, Any]:
    src = header.read_text(encoding="utf-8")
    constants = []
    for line in src.splitlines():
        m = _DEFINE.match(line)
        if m:
            constants.append({"name": m.group(1), "value": int(m.group(2)), "doc": m.group(3) or ""})
    structs = []
    for m in _STRUCT.finditer(src):
        body = _COMMENT.sub(lambda c: c.group(0) if c.group(0).startswith("/**<") else "", m.group("body"))
        fields = []
        for f in _FIELD.finditer(body):
            fields.append({"name": f.group("name"), "type": _type(f.group("type")),
                           "count": int(f.group("n")) if f.group("n") else 1, "doc": f.group("doc") or ""})
        structs.append({"name": m.group(3), "fields": fields})
    callbacks = [{"name": m.group("name"), "ret": _type(m.group("ret")), "params": _params(m.group("params"))}
                 for m in _FNPTR.finditer(_COMMENT.sub("", src))]
    functions = []
    for m in _FUNC.finditer(src):
        before = src[: m.start()].rstrip()
        start = before.rfind("/**")
        doc = ""
        if start >= 0 and before.endswith("*/") and "*/" not in before[start:-2]:
            doc = _doc(before[start + 3: -2])
        after = src[m.end(): m.end() + 200].split("\n", 1)[0]
        inline = re.search(r"/\*\*<\s*(.*?)\s*\*/", after)
        if inline:
            doc = inline.group(1)
        functions.append({"name": m.group("name"), "ret": _type(m.group("ret")),
                          "params": _params(_COMMENT.sub("", m.group("params"))), "doc": doc})
    # Every exported name must have been understood: a declaration in another form is a fault.
    declared = set(re.findall(r"TZ37_API\s+[^;]*?\b(tz37_\w+)\s*\(", _COMMENT.sub("", src)))
    missing = declared - {f["name"] for f in functions}
    if missing:
        raise ValueError("declarations not understood: %s" % ", ".join(sorted(missing)))
    return {"constants": constants, "structs": structs, "callbacks": callbacks, "functions": functions}


if __name__ == "__main__":
    print(json.dumps(describe(Path(sys.argv[1]) if len(sys.argv) > 1 else HEADER), indent=1,
                     ensure_ascii=False))
