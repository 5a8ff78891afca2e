#!/usr/bin/env python3
"""delete-texts: deletes the texts of the selection and keeps everything else.

  delete_texts.py [FILE]

Rewrites FILE (default: ZAR_TEMP.TXT beside this script) with "hd" and every selected
entity but the texts, polylines whole: the host replaces the selection with what is sent,
so the texts are gone. Dimensions keep their text. A selection without a text is left as it
is; one with block insertions is refused. Gives what the C++ example delete-texts gives.
"""
import sys

from exchange_tool import DONE, Tool


def main(args):
    t = Tool("delete-texts", "delete-texts [FILE]", 0)
    exit = t.arguments(args, [])
    if exit >= 0:
        return exit
    m, exit = t.read()
    if m is None:
        return exit
    with m:
        if m.count("Text") == 0:
            return DONE  # nothing to delete: the file stays
        exit = t.refuse_blocks(m)
        if exit >= 0:
            return exit
        return t.replace(m, lambda e: e.kind != "Text")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
