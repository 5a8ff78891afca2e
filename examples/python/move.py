#!/usr/bin/env python3
"""move: moves the selection by (DX, DY).

  move.py DX DY [FILE]

Rewrites FILE (default: ZAR_TEMP.TXT beside this script) with "hd" and every selected
entity moved by (DX, DY), polylines whole, so that the host replaces the selection with the
moved entities. A selection with block insertions is refused and the file left as the host
wrote it: the library cannot send them back. Gives what the C++ example move gives.
"""
import re
import sys

import tz37
from exchange_tool import BAD_ARGUMENTS, DONE, Tool

# A number by the library's rules, strictly: leading spaces, one sign, digits with at most
# one full stop, an optional exponent, nothing after.
NUMBER = re.compile(r" *[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")


def read_number(s):
    if not NUMBER.fullmatch(s):
        return None
    v = tz37.read_number(s)
    # A number with a digit other than 0 that still reads as 0 lies beyond a double.
    mantissa = re.split(r"[eE]", s)[0]
    return v if v != 0 or not re.search(r"[1-9]", mantissa) else None


def main(args):
    t = Tool("move", "move DX DY [FILE]", 2)
    values = []
    exit = t.arguments(args, values)
    if exit >= 0:
        return exit
    d = []
    for k, name in enumerate(("DX", "DY")):
        v = read_number(values[k])
        if v is None:
            return t.fail(BAD_ARGUMENTS, "%s '%s' is not a number" % (name, values[k]))
        d.append(v)

    m, exit = t.read()
    if m is None:
        return exit
    with m:
        if len(m) == 0:
            return DONE  # nothing selected: the file stays
        exit = t.refuse_blocks(m)
        if exit >= 0:
            return exit
        m.move(d[0], d[1])
        return t.replace(m, lambda e: True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
