#!/usr/bin/env bash
# The NuGet package Tz37.Net as a C# author uses it, from outside the tree:
#   1. this folder's project takes Tz37.Net from dist/ as a local package source (nuget.config)
#      and builds a tool that prints the versions the package carries (`dotnet build`), and
#      the binding's example tools move and delete-texts (`dotnet publish`); on Linux each
#      runs with libtz37.so from the package, no LD_LIBRARY_PATH; the versions are the CMake
#      project's and the tools pass the C++ examples' tests and give, run for run, what the
#      C++ examples give (exit code, output, bytes);
#      a .NET Framework 4.8 build of the version tool gets tz37.dll beside it;
#   2. a self-contained win-x64 `dotnet publish` of the same tools, copied into a folder
#      with a space and Japanese in its path, run under Wine: the same comparison with the
#      C++ examples' Windows builds, also under Wine (on Windows both end a message with
#      CR LF).
# Needs dist/Tz37.Net.<version>.nupkg (scripts/package.sh) and the C++ examples built
# natively and with MinGW (examples/run-tests.sh; TZ37_EXAMPLES and TZ37_MINGW_EXAMPLES
# name other folders of them).
# Ends with "consumer-dotnet: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work="$root/build/consumer-dotnet"
examples="${TZ37_EXAMPLES:-$root/build/examples/native}"
mingw_examples="${TZ37_MINGW_EXAMPLES:-$root/build/examples/mingw}"
version="$(sed -n 's/^project(tz37 VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)"
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
# A packages folder of our own, so that the package under test is the one in dist/: NuGet
# never fetches again a version that its folder already holds.
export NUGET_PACKAGES="$work/packages"
rm -rf "$NUGET_PACKAGES/tz37.net" "$work/bin" "$work/obj" "$work/publish" "$work/log"
mkdir -p "$work/log"
passed=0
failed=0
step() {
  local name="$1" log
  shift
  log="$work/log/$(echo "$name" | tr -c 'A-Za-z0-9-' _).log"
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name (log: $log)"
    tail -n 25 "$log" | sed 's/^/      /'
  fi
}

[ -f "dist/Tz37.Net.$version.nupkg" ] || { echo "no dist/Tz37.Net.$version.nupkg (scripts/package.sh makes it)"; exit 1; }
project=tests/consumer-dotnet/Tz37Consumer.csproj
build() { dotnet build "$project" -c Release --nologo -p:Tz37Tool="$1" -p:Tz37Version="$version"; }
bin() { echo "$work/bin/$1/Release/net10.0/$1"; }
linux_env() { env -u LD_LIBRARY_PATH -u TZ37_LIBRARY "$@"; }

versions() {
  local got
  got="$(linux_env "$(bin version)")" || return 1
  echo "$got"
  [ "$got" = "$(printf '%s.0\n%s\n%s' "$version" "$version" "$version")" ]
}
step "version: build" build version && step "version: assembly and library say $version" versions
# .NET Framework takes no native file from runtimes/: the package's build step copies tz37.dll.
framework_dll() {
  build framework &&
    cmp "$work/bin/framework/Release/net48/tz37.dll" "$NUGET_PACKAGES/tz37.net/$version/runtimes/win-x64/native/tz37.dll"
}
step ".NET Framework 4.8: tz37.dll beside the program" framework_dll

# On Linux as one file that needs the installed .NET runtime (a framework-dependent single
# file, with libtz37.so inside): the C++ examples' test copies the program alone elsewhere.
linux_publish() {
  dotnet publish "$project" -c Release --nologo -r linux-x64 --self-contained false \
    -p:PublishSingleFile=true -p:IncludeNativeLibrariesForSelfExtract=true \
    -p:Tz37Tool="$1" -p:Tz37Version="$version" -o "$work/publish/linux/$1"
}
for tool in move delete-texts; do
  if step "$tool: built against the package, published for linux-x64" linux_publish "$tool"; then
    linux="$work/publish/linux/$tool/$tool"
    step "$tool: the C++ example's test (Linux)" linux_env python3 "examples/$tool/test.py" "$linux"
    step "$tool: the C++ example's bytes (Linux)" linux_env python3 bindings/csharp/same_bytes.py \
      "$tool" "$examples/$tool/$tool" "$linux"
  fi
done

# Windows: self-contained, so that nothing of .NET needs installing in the Wine prefix. Wine
# loads an IL-only assembly (System.Runtime.dll) only with its mscoree.dll enabled, so that
# DLL is not switched off here as it is for the C++ programs.
odd="$work/publish/図面 ツール"
publish() {
  dotnet publish "$project" -c Release --nologo -r win-x64 --self-contained -p:Tz37Tool="$1" \
    -p:Tz37Version="$version" -o "$work/publish/$1" &&
    mkdir -p "$odd" && cp -r "$work/publish/$1/." "$odd/"
}
wine_run="$work/wine-run.sh"
cat >"$wine_run" <<WRAP
#!/bin/sh
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
exec wine "\$@"
WRAP
chmod +x "$wine_run"
start_wine() {
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    LANG=ja_JP.UTF-8 wineboot -i && wineserver -w
  fi
  wineserver -p &&
    # Wine's own services start with the first program and outlive it: started here, they
    # hold no pipe of a test that reads a program's output to its end.
    LANG=ja_JP.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1
}
stop_wine() { WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
step "Wine prefix" start_wine
for tool in move delete-texts; do
  cpp="$work/cpp-$tool.sh"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$mingw_examples/$tool/$tool.exe" >"$cpp"
  chmod +x "$cpp"
  step "$tool: self-contained win-x64 publish" publish "$tool" &&
    step "$tool: under Wine from a Japanese path, the C++ example's bytes" python3 \
      bindings/csharp/same_bytes.py "$tool" "$cpp" "$odd/$tool.exe" "$wine_run"
done
stop_wine

echo "consumer-dotnet: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
