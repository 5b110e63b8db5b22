#include "game/core/GameFlowServices_G.h"

#include "engine/platform/HomeButtonMgr_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Globals.h"

namespace {
GameFlowServices_G gDefault;
GameFlowServices_G* gInstalled = nullptr;
}  // namespace

// The player always answers that it started: a movie counts as started when
// it plays once the call returns.
bool GameFlowServices_G::PlayMovie(const char* path, unsigned long flags) {
  Movie_K* movies = gData.MovieMgr;
  if (!movies) return false;
  return movies->Play(path, flags) && movies->IsPlaying();
}

void GameFlowServices_G::LockHomeButtonMgr(float seconds) { ::LockHomeButtonMgr(seconds); }

bool GameFlowServices_G::IsMoviePlaying() const { return gData.MovieMgr && gData.MovieMgr->IsPlaying(); }

GameFlowServices_G& GameFlowServices_G::Get() { return gInstalled ? *gInstalled : gDefault; }
void GameFlowServices_G::Install(GameFlowServices_G* services) { gInstalled = services; }
