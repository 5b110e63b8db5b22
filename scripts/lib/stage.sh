# Sourced by the scripts: one line per stage of set-up and build, the full
# output of each into a log under build/, and on a failure the log's name and
# its last lines.
#
#   stage "Configuring the release build" build/configure-release.log cmake --preset release
#   stage_build "Building kalvu and the demo disc" build/build-release.log build/release -j8 kalvu demo_disc
#
# stage prints "TITLE…", runs the command with its output into LOG and ends
# the script (with the command's code) when it fails. stage_build does the
# same for a ninja build of the given targets in a preset's folder, with the
# count of its steps in the title and, on a terminal, ninja's own progress
# line kept on one line.

stage_fail() {
  local code="$1" log="$2"
  echo "  failed (code $code); the full log is $log, its last lines:" >&2
  tail -n "${KALVU_LOG_TAIL:-20}" "$log" | sed 's/^/  | /' >&2
  exit "$code"
}

stage() {
  local title="$1" log="$2"
  shift 2
  mkdir -p "$(dirname "$log")"
  echo "$title…"
  local code=0
  "$@" >"$log" 2>&1 </dev/null || code=$?
  [ "$code" -eq 0 ] || stage_fail "$code" "$log"
}

stage_build() {
  local title="$1" log="$2" dir="$3"
  shift 3
  mkdir -p "$(dirname "$log")"
  local errexit=0
  case $- in *e*) errexit=1 ;; esac
  set +e
  ninja -C "$dir" "$@" </dev/null 2>&1 | tee "$log" | stage_progress "$title"
  local code=${PIPESTATUS[0]}
  [ "$errexit" -eq 0 ] || set -e
  [ "$code" -eq 0 ] || stage_fail "$code" "$log"
}

# Reads ninja's output: the title once the count of steps is known (ninja's
# first step of the build itself, after its check of CMake's globs and a
# new configure, which restart the count), then on a terminal each progress
# line in place of the last.
stage_progress() {
  local title="$1" line shown=0
  while IFS= read -r line; do
    case "$line" in
      *"Re-checking globbed directories"* | *"Re-running CMake"*) ;;
      \[*/*\]*)
        if [ "$shown" -eq 0 ]; then
          local steps="${line#*/}"
          echo "$title (${steps%%]*} steps)…"
          shown=1
        fi
        [ ! -t 1 ] || printf '\r\033[K%s' "${line:0:$(( ${COLUMNS:-80} - 1 ))}" ;;
    esac
  done
  [ ! -t 1 ] || printf '\r\033[K'
  [ "$shown" -eq 1 ] || echo "$title (up to date)…"
}
