#!/usr/bin/env bash
# Builds the release of a commit (default: the one checked out) twice, from two clones at
# different paths, and fails on any difference in tz37.exe, tz37.dll, libtz37.so.1, the Python
# wheels, the assembly Tz37.Net.dll and its NuGet package, the zip or SHA256SUMS.
# Uncommitted changes are not part of it: a release is made from a commit. Prints both
# SHA256SUMS, which a published SHA256SUMS of that commit must equal.
# Usage: scripts/check-reproducible.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
scratch=$(mktemp -d /tmp/tz37-repro.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# Paths of different length and depth: a build path that leaks in changes the bytes.
first="$scratch/a/tz37"
second="$scratch/second/a/deeper/folder/tz37-$commit"

for clone in "$first" "$second"; do
  git clone --no-hardlinks --quiet . "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  echo "building the release in $clone"
  (cd "$clone" && scripts/package.sh >/dev/null)
done

zip=$(awk '{print $2}' "$first/dist/SHA256SUMS")
version=$(sed -n 's/^project(tz37 VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$first/CMakeLists.txt")
rc=0
for f in build/windows/src/tz37.exe build/windows/src/capi/tz37.dll build/linux-release/src/capi/libtz37.so.1 \
  "dist/tz37-$version-py3-none-win_amd64.whl" "dist/tz37-$version-py3-none-linux_x86_64.whl" \
  bindings/csharp/bin/Release/netstandard2.0/Tz37.Net.dll "dist/Tz37.Net.$version.nupkg" \
  "dist/$zip" dist/SHA256SUMS; do
  if cmp "$first/$f" "$second/$f"; then
    echo "same bytes: $f"
  else
    echo "DIFFERENT: $f"
    rc=1
  fi
done
echo "SHA256SUMS of $commit, built in $first:"
cat "$first/dist/SHA256SUMS"
echo "SHA256SUMS of $commit, built in $second:"
cat "$second/dist/SHA256SUMS"
[ "$rc" -eq 0 ] && echo "reproducible: both builds are byte-identical" || echo "release build is NOT reproducible"
exit "$rc"
