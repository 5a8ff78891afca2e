#!/usr/bin/env bash
# Writes the exchange library's API reference from its public headers (include/tz37/) and
# the pages in docs/api/ into build/docs/html/ (open build/docs/html/index.html).
# With --check it fails on any Doxygen warning: every public name must carry its contract.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/docs.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v doxygen >/dev/null; then
  echo "docs.sh: doxygen is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

version=$(sed -n 's/^project(tz37 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build/docs
log="$out/warnings.log"
rm -rf "$out/html"
mkdir -p "$out"
{
  cat Doxyfile
  echo "PROJECT_NUMBER = $version"
  echo "WARN_LOGFILE = $log"
  if [ "$check" -eq 1 ]; then
    echo "EXTRACT_ALL = NO"
    echo "WARN_IF_UNDOCUMENTED = YES"
    echo "WARN_AS_ERROR = FAIL_ON_WARNINGS"
  fi
} | doxygen - >/dev/null || { cat "$log" >&2; echo "docs.sh: doxygen failed" >&2; exit 1; }

if [ -s "$log" ]; then
  cat "$log" >&2
  echo "docs.sh: $(grep -c . "$log") warning line(s)" >&2
  [ "$check" -eq 0 ] || exit 1
fi
echo "docs.sh: $out/html/index.html (version $version)"
