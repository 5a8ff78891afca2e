#!/usr/bin/env python3
"""Writes the exchange files of the code page 932 round trip (run in this folder):

- every_code.txt: code page 932, a text record for every byte alone and one for every lead
  byte before every second byte (NUL excepted: it ends the text); a lead byte at the end
  of a line and at the very end of the file.
- best_fit.txt: UTF-16 LE, so the answer is in code page 932: characters the code page
  has only by best fit, ones it lacks, surrogate pairs and lone surrogates.
- lf.txt: code page 932 with LF line ends; a text that ends in a lone lead byte takes the
  line feed after it, so the next record becomes part of that text.
"""
import struct


def text(body):
    return b'ch 0 0 1 0 "' + body


leads = [b for b in range(0x81, 0x100) if b <= 0x9F or 0xE0 <= b <= 0xFC]
singles = bytes(b for b in range(1, 0x100) if b not in leads and b not in (0x0A, 0x0D))

lines = [b"lg0", b"ly0", b"lc2", b"lt1", text(singles)]
for lead in leads:
    lines.append(text(b"".join(bytes([lead, t]) for t in range(1, 0x100))))
lines.append(text(b"lead byte at the end \x88"))
lines.append(b"ci 0 0 5")
with open("every_code.txt", "wb") as f:
    f.write(b"\r\n".join(lines) + b"\r\n" + text(b"end of file \x90"))

units = [
    "caf\u00e9 \u00c5ngstr\u00f6m \u00a5100 \u00a9",
    "\u301c \u2212 \u2016 \u2014 \uff5e \uff0d \u2225 \u2015",
    "\U0001f600 \U00020bb7\u91ce\u5bb6",
    "lone \ud83d high, lone \ude00 low",
    "\u9ad9 \ufa11 \u2170 \uffe2 \u2235",
]
records = ["lc2", "lt1"] + ['ch 0 0 1 0 "' + u for u in units]
utf16 = b"\xff\xfe" + "\r\n".join(records).encode("utf-16-le", "surrogatepass") + b"\r\n"
with open("best_fit.txt", "wb") as f:
    f.write(utf16)

with open("lf.txt", "wb") as f:
    f.write(b"lc2\nlt1\n" + text(b"abc\x90\n") + b"ci 10 20 5\n" + text(b"\x82\xa0\r\n") +
            b"ci 1 2 3\n")
