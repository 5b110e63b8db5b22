/*
 * Runs a state machine that shares one music channel between zone music, jingles and cut-scene
 * music. The public calls mostly record a request and set the state; Update then carries it out,
 * handling one state per call. Jingles and cut-scene music both end in kIdle, where a pause passes
 * before the zone's music comes back. Init empties the name list, so music names have to be added
 * after it.
 */
#include "game/core/MusicManager_G.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/CommandWords_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

// The machine's states.
enum : int32_t {
  kIdle = 0,
  kStopForChange = 1,
  kWaitSilence = 2,
  kZoneMusic = 3,
  kRtcAsked = 4,
  kRtcReady = 5,
  kRtcMusic = 6,
  kRtcSkipped = 7,
  kAfterRtc = 8,
  kJingleAsked = 9,
  kJingle = 10,
  kJingleCut = 12,
  kJingleOver = 13,
};

constexpr float kIdleBeforeMusic = 2.0f;
constexpr float kZoneFade = 0.8f;
constexpr float kJingleCutFade = 0.4f;
constexpr float kSkipFade = 0.2f;

// Entries past the listed ones are empty strings, which the kJingle state takes as having no file.
constexpr char kJingleFileNames[32][16] = {"", "SUCCESS", "FAILED", "MISSOPEN", "MISSBEGI", "INTERM"};

bool Playing() { return gData.SoundMgr && gData.SoundMgr->IsMusicPlaying(); }
void SoundStop(float fade) {
  if (gData.SoundMgr) gData.SoundMgr->StopMusic(fade);
}

void UpperCase(char* s) {
  // toupper is undefined for negative values, hence the cast for characters above 127.
  for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

MusicManager_G* Music() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr())) : nullptr;
}

}  // namespace

BaseObject_K* MusicManager_G::NewObject() { return NewObjectOf<MusicManager_G>(); }

const char* MusicManager_G::JingleFileName(long jingle) {
  return jingle >= 0 && jingle < 32 ? kJingleFileNames[jingle] : "";
}

void MusicManager_G::ClearFields() {
  flags_ = 0;
  state_ = kIdle;
  idleTimer_ = 0.0f;
  jingle_ = JINGLE_NONE;
  jingleAgent_ = ABC_AgentHdl();
  jingleMessage_ = 0;
  zone_ = 0;
  rtcMusic_.Empty();
  names_.Flush();
}

void MusicManager_G::Init() {
  if (gData.Cons) {
    gData.Cons->AddCommand("SetRtcMusic", SetRtcMusicCommand_G, "No music filename");
    gData.Cons->AddCommand("SetRtcSBF", SetRtcSBFCommand_G, "No bigfile name");
  }
  Manipulator_K::Init();
  SetGroup(ag_first_group);
  ClearFields();
  // The empty name takes index 0, so zone 0 can stand for no music and declared names start at 1.
  names_.Add(String_K<256>(""));
}

long MusicManager_G::AddMusicName(const char* name) {
  // A null name counts as the empty one and so finds index 0 after Init.
  const String_K<256> text(name ? name : "");
  for (long i = 0, n = names_.GetSize(); i < n; ++i)
    if (strcasecmp(names_[i].Get(), text.Get()) == 0) return i;
  return names_.Add(text);
}

void MusicManager_G::SetMusicZone(long zone) {
  // A request made during a movie is dropped, not kept for later, so the zone has to be set again
  // afterwards.
  if (gData.MovieMgr && gData.MovieMgr->IsPlaying()) return;
  if (zone == zone_) return;
  zone_ = zone;
  // Only kZoneMusic reacts to this flag. From kIdle the new zone is picked up by the timer test
  // instead.
  flags_ |= kZoneChanged;
}

void MusicManager_G::PlayJingle(Jingle_K jingle, ABC_Agent* agent, int message) {
  // Cutting a playing jingle goes through kJingleCut to kJingleOver, so the waiting agent still
  // gets its message.
  if (jingle == JINGLE_NONE && state_ == kJingle) {
    SoundStop(kJingleCutFade);
    state_ = kJingleCut;
    return;
  }
  // A second request before the jingle ends replaces the agent and message, so only the last one
  // asked for is reported.
  jingle_ = jingle;
  jingleAgent_ = agent ? ABC_AgentHdl(agent->GetHandle()) : ABC_AgentHdl();
  jingleMessage_ = message;
  state_ = kJingleAsked;
}

void MusicManager_G::SetRtcMusic(const char* name) {
  rtcMusic_.StrCpy(name);
  flags_ |= kRtcMusicSet;
  // The stop has no fade, but kRtcAsked still waits until the channel reports silence before it
  // moves to kRtcReady.
  SoundStop(0.0f);
  state_ = kRtcAsked;
}

void MusicManager_G::SkipRtcMusic() {
  rtcMusic_.StrCpy(kSkipRtc);
  flags_ |= kRtcMusicSet;
  // This state leads to kAfterRtc and bypasses kRtcReady, so the marker text is not played as a
  // file name.
  state_ = kRtcSkipped;
}

void MusicManager_G::StartRtcMusic() {
  // A call made before the channel is silent does nothing and has to be repeated once the state is
  // kRtcReady.
  if (state_ != kRtcReady) return;
  StartMusic(rtcMusic_, 0, 0.0f, 0.0f);
  state_ = kRtcMusic;
}

void MusicManager_G::StartMusic(const char* name, unsigned long flags, float f1, float f2) {
  String_K<256> path("\\MUSIC\\");
  path.StrCat(name);
  if (gData.SoundMgr) gData.SoundMgr->PlayMusic(path, flags, f1, f2);
  flags_ |= kMusicStarted;
}

void MusicManager_G::StopMusic() {
  SoundStop(0.0f);
  // Clearing the flag matters to kJingle, which starts its file only while the flag is down.
  flags_ &= ~kMusicStarted;
}

void MusicManager_G::Update(float dt) {
  switch (state_) {
    case kIdle:
      idleTimer_ += dt;
      // The timer keeps running while there is no zone, so a zone set after a long idle starts
      // without a further pause.
      if (idleTimer_ > kIdleBeforeMusic && zone_ != 0 && !Playing()) state_ = kStopForChange;
      break;
    case kStopForChange:
      SoundStop(kZoneFade);
      // The change is being served now. Left set, the flag would make kZoneMusic stop the new
      // music on its first update.
      flags_ &= ~kZoneChanged;
      state_ = kWaitSilence;
      break;
    case kWaitSilence:
      // The fade-out has to end before the next music may start. The zone is read only after that,
      // so a change during the fade is still honoured.
      if (Playing()) break;
      // A zone past the declared names has no music: it idles like zone 0.
      if (zone_ <= 0 || zone_ >= names_.GetSize()) {
        idleTimer_ = 0.0f;
        flags_ &= ~kMusicStarted;
        state_ = kIdle;
      } else {
        StartMusic(names_[zone_], 0x100, 0.0f, 0.0f);
        state_ = kZoneMusic;
      }
      break;
    case kZoneMusic:
      if (flags_ & kZoneChanged) state_ = kStopForChange;
      break;
    case kRtcAsked:
      if (!Playing()) state_ = kRtcReady;
      break;
    case kRtcReady:
      // Waits for StartRtcMusic, called when the cut-scene really starts.
      break;
    case kRtcMusic:
      if (!Playing()) state_ = kAfterRtc;
      break;
    case kRtcSkipped:
      if (Playing()) SoundStop(kSkipFade);
      state_ = kAfterRtc;
      break;
    case kAfterRtc:
      if (Playing()) break;
      idleTimer_ = 0.0f;
      flags_ &= ~kMusicStarted;
      state_ = kIdle;
      break;
    case kJingleAsked:
      StopMusic();
      state_ = kJingle;
      break;
    case kJingle:
      // The first pass finds the flag down and starts the file; later passes find it up and wait
      // for silence.
      if (!(flags_ & kMusicStarted)) {
        // A jingle without a file has nothing to play: it is over at once.
        if (JingleFileName(jingle_)[0] == 0) {
          state_ = kJingleOver;
          break;
        }
        StartMusic(JingleFileName(jingle_), 0, 0.0f, 0.0f);
      } else if (!Playing()) {
        state_ = kJingleOver;
      }
      break;
    case kJingleCut:
      state_ = kJingleOver;
      break;
    case kJingleOver:
      // The message goes out before the fields are cleared, because it is read from them.
      // Resetting the timer then holds the zone music back for more than two seconds.
      if (ABC_Agent* agent = jingleAgent_.GetPtr(); agent && gData.ScriptMgr)
        gData.ScriptMgr->Send(jingleMessage_, agent, 0.0f);
      jingle_ = JINGLE_NONE;
      jingleAgent_ = ABC_AgentHdl();
      jingleMessage_ = 0;
      idleTimer_ = 0.0f;
      flags_ &= ~kMusicStarted;
      state_ = kIdle;
      break;
    default:
      break;
  }
}

bool SetRtcMusicCommand_G() {
  using namespace CommandWords_G;
  // The command word itself counts, so 2 means one argument.
  if (Argc() < 2) return false;
  String_K<256> name(Word(1));
  UpperCase(name);
  if (MusicManager_G* music = Music()) music->SetRtcMusic(name);
  return true;
}

bool SetRtcSBFCommand_G() {
  using namespace CommandWords_G;
  if (Argc() < 2) return false;
  char path[256];
  // For language 1 and the word "intro" the path becomes SOUNDS\DIALOG\01\EPI\INTRO after the
  // upper-casing.
  std::snprintf(path, sizeof path, "SOUNDS\\DIALOG\\%02d\\EPI\\%s", GetLanguageForWAVE(), Word(1));
  UpperCase(path);
  if (gData.SoundMgr) gData.SoundMgr->OpenStreamBF(path);
  return true;
}
