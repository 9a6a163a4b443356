#!/bin/sh
# Runs the whole screenshot tour as on a desktop (a private session bus, and an X display when
# xvfb-run is there) and fails when the tour writes anything to standard error: a healthy run prints
# no warning. What the bus and the display servers print themselves is not the tour's.
# Usage: check-quiet.sh TOUR OUTPUT_FOLDER
set -u
tour="$1"
out="$2"
mkdir -p "$out"
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
if command -v xvfb-run >/dev/null 2>&1; then
  export QT_QPA_PLATFORM=xcb
  set -- xvfb-run -a -s "-screen 0 1024x768x24"
else
  set --
fi
dbus-run-session -- "$@" sh -c 'exec "$0" "$1" >/dev/null 2>"$1/stderr.txt"' "$tour" "$out"
status=$?
rm -rf "$XDG_RUNTIME_DIR"
# Run as root, the tests turn the engine's sandbox off; the engine's note of it is a debug message of
# the client's, so nothing at all may be written.
cat "$out/stderr.txt" >&2
[ "$status" -eq 0 ] && [ ! -s "$out/stderr.txt" ]
