#!/usr/bin/env bash
# scripts/run without a display on the build given in KALVU_BUILD: its
# summary names what loaded and the mission unlocked, stays within 40 lines,
# and its PNG of the level is 640×480. The summary's feature runs are the
# program's own (scripts/tour --check, played meanwhile side by side): each
# must have reached the states and the end its table asks for.
set -euo pipefail
cd "$(dirname "$0")/../.."
: "${KALVU_BUILD:?the build folder to run}"
fail() { echo "FAIL: $*"; echo "--- the summary:"; cat "$summary"; exit 1; }
summary="$(mktemp)"
trap 'rm -f "$summary"' EXIT
code=0
env -u DISPLAY -u WAYLAND_DISPLAY scripts/run >"$summary" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "scripts/run ended with code $code"
lines="$(wc -l <"$summary")"
[ "$lines" -le 40 ] || fail "$lines lines, more than 40"
grep -qE '^  WORLD\\DEMO\.DRV: [0-9]+ resources in ' "$summary" || fail "the level's big file is not among what loaded"
grep -qx '  game DEMO shown on viewports 0 to 0' "$summary" || fail "the level is not named as shown"
grep -A2 '^Unlocked:' "$summary" | grep -qx '  M DEMO COLLECT2 (text 300)' || fail "the mission COLLECT2 is not unlocked"
grep -qE '^  Save Game 1  [0-9]+ bytes$' "$summary" || fail "the save is not listed"
grep -q '^Feature runs (scripts/tour): ' "$summary" || fail "the feature runs' outcome is missing"
runs="$(scripts/tour | grep -c '^  ')"
if ! grep -qx "Feature runs (scripts/tour): all $runs as expected" "$summary"; then
  # What each run that went astray printed, to see where it ended.
  for name in $(sed -n 's/^Feature runs (scripts\/tour): .* not as expected: \([a-z ]*\) (see .*/\1/p' "$summary"); do
    echo "--- the $name run's states ($KALVU_BUILD/tour/$name):"
    cat "$KALVU_BUILD/tour/$name/states.txt" "$KALVU_BUILD/tour/$name/errors.txt" 2>/dev/null | tail -n 30
  done
  fail "not every feature run ended as expected"
fi
png="$(sed -n 's/^The level after its cut-scene: \(.*\) (640x480)$/\1/p' "$summary")"
[ -n "$png" ] || fail "no picture named, or not of 640x480"
[ -f "$png" ] || fail "the picture $png does not exist"
# The PNG's own header: the signature, then IHDR's width and height.
header="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
[ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
[ "${header:32:16}" = "00000280000001e0" ] || fail "$png is not 640×480 (IHDR ${header:32:16})"
echo "scripts/run: $lines lines, $png 640×480, the $runs feature runs as expected"
