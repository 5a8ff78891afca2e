#!/usr/bin/env python3
"""Turns every C++ block of the library guides into a program of an outside CMake project,
so that building that project against an installed tz37 compiles every block.

usage: guide-blocks.py OUTDIR GUIDE...

A block with #include lines is a whole file (given an empty main when it has none). Any
other block is the body of a function with the public headers included and two names in
scope: `jg`, a model read from the host's file and reset with S_Init, and `fn`, the file to
answer in. Such a program, run as `PROGRAM SELECTION ANSWER`, runs its block on that
selection; every program may be run so. #line points compiler messages at the guide. The guides are one guide in several languages, so they
must hold the same number of blocks.
"""
import re
import sys
from pathlib import Path

BLOCK = re.compile(r"^```cpp\n(.*?)^```", re.M | re.S)

PROLOGUE = """#include <cstdint>
#include <filesystem>
#include <string>

#include <tz37/exchange/ZarColour.h>
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/exchange/ZarToolKit.h>
#include <tz37/util/MyFunc.h>
#include <tz37/version.h>

void Recipe([[maybe_unused]] TJGdata& jg, [[maybe_unused]] const std::u16string& fn) {
"""

RUN = """
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  TJGdata jg;
  if (!jg.OpenTempFile(std::filesystem::path(argv[1]).u16string())) return 1;
  jg.S_Init();
  Recipe(jg, std::filesystem::path(argv[2]).u16string());
  return 0;
}
"""

CMAKE = """cmake_minimum_required(VERSION 3.21)
project(guide_blocks LANGUAGES CXX)

find_package(tz37 1.4 CONFIG REQUIRED)

file(GLOB blocks CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
foreach(src IN LISTS blocks)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tz37::exchange)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
endforeach()
"""


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("*.cpp"):
        old.unlink()
    (out / "CMakeLists.txt").write_text(CMAKE, encoding="utf-8")
    counts = {}
    for guide in map(Path, sys.argv[2:]):
        text = guide.read_text(encoding="utf-8")
        blocks = list(BLOCK.finditer(text))
        counts[guide.name] = len(blocks)
        for k, m in enumerate(blocks, 1):
            code = m.group(1)
            line = text.count("\n", 0, m.start(1)) + 1
            where = f'#line {line} "{guide.resolve()}"\n'
            if "#include" in code:
                src = where + code + ("" if re.search(r"\bint\s+main\s*\(", code)
                                      else "\nint main() {}\n")
            else:
                src = PROLOGUE + where + code + "}\n" + RUN
            name = re.sub(r"\W", "_", guide.stem)
            (out / f"{name}_{k:02d}.cpp").write_text(src, encoding="utf-8")
    print(", ".join(f"{n}: {c} C++ blocks" for n, c in counts.items()))
    if not counts or 0 in counts.values() or len(set(counts.values())) != 1:
        sys.exit("the guides must hold C++ blocks, the same number in each")


if __name__ == "__main__":
    main()
