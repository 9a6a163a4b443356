#!/bin/sh
# Runs a test program on a real X display (Xvfb through xvfb-run, the xcb platform), for the checks
# that the offscreen platform cannot fail: there no native window is ever made anew. Without
# xvfb-run the test is skipped (exit 77).
# Usage: on-display.sh TEST_PROGRAM [TEST_FUNCTION...]
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped"
  exit 77
fi
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
