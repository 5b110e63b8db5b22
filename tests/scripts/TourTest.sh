#!/usr/bin/env bash
# scripts/tour: with no name it lists every run, one line each; with a name
# it plays that run (on the build given in KALVU_BUILD) and prints its state
# changes; an unknown name is refused with the list.
set -euo pipefail
cd "$(dirname "$0")/../.."
: "${KALVU_BUILD:?the build folder to run}"
fail() { echo "FAIL: $*"; exit 1; }
list="$(scripts/tour)"
for name in rope ground impact pool dash carry guard attack; do
  echo "$list" | grep -qE "^  $name +[a-zA-Z]" || fail "the list lacks $name: $list"
done
code=0
scripts/tour nosuch >/dev/null 2>&1 || code=$?
[ "$code" -eq 2 ] || fail "an unknown run's name ended with $code, not 2"
rope="$(scripts/tour rope)"
echo "$rope" | head -n 1 | grep -q '^rope: the balance rope' || fail "no title line: $rope"
for state in '-> WAITROPE' '-> UTURNROPE' 'WAITROPE -> JUMP'; do
  echo "$rope" | grep -q -- "^  Player PLAYER01: .*$state" || fail "the rope run's states lack '$state': $rope"
done
echo "scripts/tour: the list and the rope run's $(echo "$rope" | grep -c 'Player PLAYER01') state lines"
