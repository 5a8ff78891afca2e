#!/bin/sh
# Runs a Windows test program that opens windows: under Wine (WINE_RUN, the build's
# wine-run.sh) on a private X server that stays until Wine has let go of it.
# Usage: win32-display.sh WINE_RUN PROGRAM [ARGUMENTS...]
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env TZ37_WAIT=1 "$@"
