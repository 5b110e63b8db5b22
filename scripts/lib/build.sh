# Sourced by scripts/run and scripts/tour: sets up and builds kalvu and the
# demo disc, one line per stage, and sets $build to the build folder. With
# KALVU_BUILD naming a folder already built (the tests give theirs), nothing
# is set up or built.
. scripts/lib/stage.sh

kalvu_build() {
  if [ -n "${KALVU_BUILD:-}" ]; then
    build="$KALVU_BUILD"
    return
  fi
  scripts/setup
  build=build/release
  # Once configured, ninja configures again by itself when a CMake file changes.
  [ -f "$build/build.ninja" ] ||
    stage "Configuring the release build" build/configure-release.log cmake --preset release
  stage_build "Building kalvu and the demo disc" build/build-release.log "$build" -j "$(nproc)" kalvu demo_disc
}
