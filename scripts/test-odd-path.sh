#!/usr/bin/env bash
# Builds the Windows build once more from a copy of the tree in a folder such as a user's
# clone may be in, and runs its tests there (unit tests and end-to-end tests under Wine):
# the path holds a space, Japanese characters and a folder that starts with "n", which
# follows a backslash in the Windows path. The tests take the data folder's path from the
# build and read paths back from the program's messages; this keeps them right anywhere.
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
echo "testing the Windows build from $copy"
cd "$copy"
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
