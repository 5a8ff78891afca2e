#!/usr/bin/env bash
# Builds both builds once more from a copy of the tree in a folder such as a user's clone may
# be in, and runs their tests there: the native unit tests, the Windows build's unit tests
# and end-to-end tests under Wine, and the outside tool built against the library
# (tests/consumer/run.sh). The path holds a space, Japanese characters and a folder that
# starts with "n", which follows a backslash in the Windows path. Tests take paths from the
# build and read them back from the program's messages; this keeps them right anywhere.
# The copy is of the working tree as it is, uncommitted changes included.
# Usage: scripts/test-odd-path.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d /tmp/tz37-path.XXXXXX)
copy="$scratch/nakamura/図面 ツール/tz37"
cleanup() {
  # Wine's server of each prefix in the copy ends before the prefix goes.
  for prefix in "$copy"/build/windows/wineprefix*; do
    [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -w || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
  tar --null -T - -cf - | tar -C "$copy" -xf -
echo "testing from $copy"
cd "$copy"
cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset windows >/dev/null
cmake --build --preset windows
rc=0
ctest --preset native || rc=1
ctest --preset windows || rc=1
tests/consumer/run.sh || rc=1
exit "$rc"
