/*
 * Creates a manipulator for each video through the class manager, opens it, and lists its handle
 * once it reports state 1. The list holds handles, not pointers, so code that calls a manipulator
 * first resolves it with GetPtr and passes over one whose object is gone. New entries go to the
 * end, which is why GetMovie searches backwards to find the newest first. The volume and colour
 * set by Init are handed over before the open.
 */
#include "engine/platform/Movie_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Path_K.h"
#include "engine/platform/Language_K.h"

namespace {

// The program's switch that turns the videos off.
constexpr uint32_t kMoviesOff = 0x200;
// The display bits that mean a 50 Hz (PAL) console.
constexpr uint32_t kPalBits = 0x181;

// The path is parameter 1, hence the minimum count of two. The flag becomes 1 only when a further
// parameter exists, is a float and equals 1.0.
bool PlayMovieCmd() {
  ConsoleSink_K& c = ConsoleSink_K::Get();
  if (c.GetNbParam() < 2 || !gCore->MovieMgr) return false;
  const unsigned long flags = c.GetNbParam() > 2 && c.IsParamFloat(2) && c.GetParamFloat(2) == 1.0f ? 1 : 0;
  return gCore->MovieMgr->PlayMovie(c.GetParamStr(1), flags);
}

}  // namespace

Movie_K::~Movie_K() { Shut(); }

bool Movie_K::Init() {
  ConsoleSink_K::Get().AddCommand("PlayMOVie", PlayMovieCmd, " MovieName");
  volume_ = 1.0f;
  color_[0] = color_[1] = color_[2] = 0.5f;
  color_[3] = 1.0f;
  return true;
}

void Movie_K::Shut() {
  // Each stop takes its video off the list.
  for (long i = manips_.GetSize() - 1; i >= 0; --i) {
    const GCMovieManipulator_KHdl h = manips_[i];
    if (GCMovieManipulator_K* m = h.GetPtr()) m->Stop(false);
    // The stop may already have taken this entry out through RemoveManip, so it is removed here
    // only while index i still exists and holds the same handle. Without the test a different
    // video could lose its place.
    if (i < manips_.GetSize() && manips_[i] == h) manips_.Remove(i);
  }
}

// True comes back on every path, even with videos switched off or a failed open, so the result
// says nothing about whether a video started.
bool Movie_K::Play(const char* path, unsigned long flags) {
  if ((gCore->ProgramFlags & kMoviesOff) || !path || !gCore->ClassMgr) return true;
  char name[256] = {};
  // The object gets the name split from the path, and GetMovie compares against that name.
  SplitPath(path, nullptr, nullptr, name, nullptr);
  GCMovieManipulator_KHdl h(gCore->ClassMgr->NewObject(Name_K("MovieManipulator_K"), Name_K(name)));
  GCMovieManipulator_K* m = h.GetPtr();
  if (!m) return true;
  m->SetBaseColor(color_);
  m->SetVolume(volume_);
  m->Open(path, flags);
  // A video that could not be opened for good is gone already.
  if (m->GetState() != 1) return true;
  manips_.Add(h);
  m->VpRegister(6);
  m->SetGroup(MovieManipulator_K::kGroup);
  m->Activate();
  return true;
}

void Movie_K::Pause(bool paused) {
  for (long i = 0; i < manips_.GetSize(); ++i)
    if (GCMovieManipulator_K* m = manips_[i].GetPtr()) m->Pause(paused);
}

void Movie_K::Skip(float fadeLength) {
  for (long i = 0; i < manips_.GetSize(); ++i)
    if (GCMovieManipulator_K* m = manips_[i].GetPtr()) m->Skip(fadeLength);
}

void Movie_K::Retry() {
  for (long i = 0; i < manips_.GetSize(); ++i)
    if (GCMovieManipulator_K* m = manips_[i].GetPtr()) m->Retry();
}

bool Movie_K::MarkHandles() {
  for (long i = 0; i < manips_.GetSize(); ++i)
    if (GCMovieManipulator_K* m = manips_[i].GetPtr()) m->MarkHandles();
  return true;
}

void Movie_K::RemoveManip(const GCMovieManipulator_KHdl& handle) {
  for (long i = 0; i < manips_.GetSize(); ++i) {
    if (!(manips_[i] == handle)) continue;
    manips_.Remove(i);
    if (GCMovieManipulator_K* m = handle.GetPtr()) {
      m->VpUnRegister();
      m->Deactivate();
    }
    return;
  }
}

bool Movie_K::IsPlaying() const {
  for (long i = 0; i < manips_.GetSize(); ++i)
    if (const GCMovieManipulator_K* m = manips_[i].GetPtr(); m && m->GetState() == 1) return true;
  return false;
}

unsigned long Movie_K::GetLastError() const {
  for (long i = 0; i < manips_.GetSize(); ++i)
    if (const GCMovieManipulator_K* m = manips_[i].GetPtr(); m && m->GetError()) return m->GetError();
  return 0;
}

// A null name asks for the newest video in state 1; otherwise the newest one of that name is
// returned in whatever state it is. No match gives an empty handle.
GCMovieManipulator_KHdl Movie_K::GetMovie(const char* name) const {
  const Name_K id(name);
  for (long i = manips_.GetSize() - 1; i >= 0; --i) {
    const GCMovieManipulator_K* m = manips_[i].GetPtr();
    if (!m) continue;
    if (name ? m->GetName() == id : m->GetState() == 1) return manips_[i];
  }
  return GCMovieManipulator_KHdl();
}

bool Movie_K::PlayCautionMovie() {
  const bool pal = gCore->PlatformFlags & kPalBits;
  const char* name = pal ? "Caution_UK" : "Caution_US";
  switch (GetLanguage(false)) {
    case LANG_JAPANESE: name = "Caution_JP"; break;
    case LANG_FRENCH: name = "Caution_FR"; break;
    case LANG_SPANISH: name = "Caution_ES"; break;
    case LANG_GERMAN: name = "Caution_DE"; break;
    case LANG_ITALIAN: name = "Caution_IT"; break;
    case LANG_DUTCH: name = "Caution_NL"; break;
    default: break;
  }
  String_K<256> path;
  path.Sprintf(pal ? "VIDEOS\\PAL\\%s" : "VIDEOS\\NTSC\\%s", name);
  // The flags are MF_SKIP_AT_ONCE (2) plus MF_LATE_SKIP (8). German on a PAL console plays
  // VIDEOS\PAL\Caution_DE, and a language without a case on NTSC plays VIDEOS\NTSC\Caution_US.
  return Play(path.Get(), 10);
}
