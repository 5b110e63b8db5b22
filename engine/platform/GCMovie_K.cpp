/*
 * Adds a console command for the caution video once the base set-up has run, and reports success
 * from Init and PlayMovie in every case.
 */
#include "engine/platform/GCMovie_K.h"

#include "engine/core/ConsoleSink_K.h"

namespace {

bool PlayCautionMovieCmd() { return gCore->MovieMgr && gCore->MovieMgr->PlayCautionMovie(); }

}  // namespace

bool GCMovie_K::Init() {
  Movie_K::Init();
  ConsoleSink_K::Get().AddCommand("PlayCautionMovie", PlayCautionMovieCmd, "No Comment");
  return true;
}

bool GCMovie_K::PlayMovie(const char* path, unsigned long flags) {
  Play(path, flags);
  return true;
}
