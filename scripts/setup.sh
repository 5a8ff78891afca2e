#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing tz37 (run as root).
# The .NET SDK (dotnet, for the C# binding's package and tests) comes with the machine.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive
pkgs=(cmake g++ make googletest libgtest-dev libbenchmark-dev
      g++-mingw-w64-x86-64-posix wine wine64 xvfb xdotool x11-apps imagemagick
      fonts-noto-cjk locales python3 hyperfine clang pkgconf doxygen
      python3-pytest python3-setuptools python3-pip python3-mypy python3-venv mono-mcs mono-runtime
      librsvg2-bin)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Wine takes code page 932 and Japanese fonts from the Japanese locale.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi

# The NuGet package and the C# tests need the .NET SDK; it is not one of Debian's packages.
if ! command -v dotnet >/dev/null 2>&1; then
  echo "setup: no dotnet on the PATH: the C# package and its tests need the .NET SDK (10 or later)" >&2
  exit 1
fi
