/*
 * Helpers that work on what the caller hands them and on the engine's global managers. Playing a
 * cut-scene is the one with an order to keep: it finds the game that runs the world, looks for the
 * cut-scene among those already loaded, and then queues console lines, so the loading and playing
 * happen when the console runs them and not before the call returns. The others answer at once
 * from a model, a spline, a class table, an animation or a text, and a missing object gives false,
 * -1 or an output left untouched.
 */
#include "game/core/ScriptExternals_G.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Spline_K.h"
#include "game/core/DevCommands_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

constexpr long kActionMessage = 11;
constexpr float kChord = 0.01f;
// Compared with a squared length, so it stands for a chord of 0.001.
constexpr float kMinSquaredLength = 0.000001f;
constexpr long kMaxPieces = 8;

// Formats one line into the buffer and pushes it behind the waiting lines; a
// line too long for the console is reported and not pushed.
bool Push(char (&line)[CommandQueue_K::kLineSize], const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Push(char (&line)[CommandQueue_K::kLineSize], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf returns the length the whole line needs without its terminator, so a result equal to
  // the buffer size already means that the line was cut.
  if (n < 0 || static_cast<size_t>(n) >= sizeof line) {
    Console_K::PrintErrorString(~0ull, "ScriptExternals_G: line too long, not pushed: %.40s...", line);
    return false;
  }
  return gData.Cons && gData.Cons->PushCommand(line, false);
}

void Tangent(const Spline_K* spline, const Node_KHdl* node, float r, Vec3f& out) {
  // Near an end the chord becomes one-sided instead of leaving 0..1: a ratio of 0.005 measures
  // from 0 to 0.015, a ratio of 0.5 from 0.49 to 0.51.
  const float from = r < kChord ? 0.0f : r - kChord;
  const float to = r > 1.0f - kChord ? 1.0f : r + kChord;
  Vec3f a{0, 0, 0}, b{0, 0, 0};
  if (node) {
    spline->GetValueOnTrack(*node, from, a);
    spline->GetValueOnTrack(*node, to, b);
  } else {
    spline->GetValueOnTrack(from, a);
    spline->GetValueOnTrack(to, b);
  }
  out = b - a;
  const float sq = out.x * out.x + out.y * out.y + out.z * out.z;
  // A chord this short is not scaled, which keeps a zero vector from being divided by its own
  // length.
  if (sq > kMinSquaredLength) out = out * RSqrt(sq);
}

}  // namespace

void EXT_NoStackLoadAndPlayRtc(const char* rtc, const char* world, const char* text, bool flag,
                               const char* father) {
  (void)text;
  (void)flag;
  if (GBL_CheatNoRtc || !rtc || !world) return;
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  // Callers name a level: its world is what the world lookup and the lines
  // name. Without a level of that name the given name stands.
  const LevelData_G* level = sm ? sm->GetLevelData(world) : nullptr;
  const char* worldName = level && level->worldName[0] ? level->worldName : world;
  bool listed = false;
  for (long i = 0; level && i < level->rtcs.GetSize() && !listed; ++i)
    listed = !strcasecmp(level->rtcs[i].name, rtc);
  // Also reached when no level was found, since there is then no list to look in.
  if (!listed) {
    char message[160];
    std::snprintf(message, sizeof message, "Unkown RTC %s in World %s", rtc, world);
    ExceptionFonc_K("FALSE", "ScriptExternals_G", 0, message);
  }
  if (gData.Cons) gData.Cons->InterpCommand("PrintFreeMem");
  if (!gData.ClassMgr || !gData.GameMgr) return;
  // The world must already exist and belong to a running game; if not, nothing but the memory line
  // has been issued and no line is queued.
  const BaseObject_KHdl w = gData.ClassMgr->GetObjectByName(Name_K(worldName), Name_K("WORLD_K"));
  if (!ResolveHandle_K(w)) return;
  const long id = gData.GameMgr->GetGameIdByWorld(World_KHdl(w));
  Game_K* game = id >= 0 ? gData.GameMgr->GetGame(id) : nullptr;
  if (!game) return;
  long slot = -1;
  for (long i = 0; i < game->GetRtcNb() && slot < 0; ++i)
    if (const auto* a = dynamic_cast<RtcAgent_K*>(game->GetRtcAgent(i).GetPtr()))
      if (RtcScriptAgent_G::RtcNameIs(a->GetRtcName(), rtc)) slot = i;
  char line[CommandQueue_K::kLineSize];
  if (slot < 0) {
    // Slots count from 0 here and from 1 in the console lines: with two cut-scenes loaded, slot is
    // 2 and the lines say 3. The chain stops at the first line that cannot be pushed, and the
    // return then keeps PlayRtc from naming a slot that was never loaded.
    slot = game->GetRtcNb();
    if (!Push(line, "PrintFreeMem") || !Push(line, "OpenBF RTC\\%s", rtc) || !Push(line, "PrintFreeMem") ||
        !Push(line, "SetRtc %s %ld", worldName, slot + 1) ||
        !Push(line, "LoadRtc %s %ld %s RtcScriptAgent_G", worldName, slot + 1, rtc) || !Push(line, "CloseBF") ||
        !Push(line, "PrintFreeMem"))
      return;
  }
  // Queued ahead of PlayRtc, so the father is set by the time the cut-scene starts.
  Push(line, "SetRtcFatherDummy %s", father ? father : "NONE");
  Push(line, "PrintFreeMem");
  Push(line, "PlayRtc %s %ld", worldName, slot + 1);
  Push(line, "PrintFreeMem");
}

bool GetHUDSpheresFromLod(Lod_K* lod, Vec3f& topLeft, Vec3f& topRight, Vec3f& bottomLeft) {
  if (!lod) return false;
  Vec3f* out[3] = {&topLeft, &topRight, &bottomLeft};
  const char* names[3] = {"HUD_TL", "HUD_TR", "HUD_BL"};
  for (int i = 0; i < 3; ++i) {
    // The cursor starts again for each name, so the order of the spheres in the model does not
    // matter.
    long cursor = 0;
    const SphereCol_K* s = lod->ItSphere(cursor, Name_K(names[i]));
    if (!s) return false;
    *out[i] = s->sphere.center;
  }
  return true;
}

void EXT_GetTangentFromSpline(Spline_K* spline, Node_KHdl node, float ratio, Vec3f& tangent) {
  if (spline) Tangent(spline, &node, ratio, tangent);
}

void EXT_GetTangentFromSpline(Spline_K* spline, float ratio, Vec3f& tangent) {
  if (spline) Tangent(spline, nullptr, ratio, tangent);
}

bool IsCloned(Node_K* node, const Name_K& source) {
  const Agent_K* agent = node ? node->GetAgent().GetPtr() : nullptr;
  if (!agent || !gData.ClassMgr) return false;
  Name_K from;
  // The name in from is compared only once IsCloneClass has said yes, as it is that call that
  // fills it in.
  return gData.ClassMgr->IsCloneClass(gData.ClassMgr->GetClassName(agent->GetHandle()), from) && from == source;
}

float GetAnimationActionTime(AnimatedAgent_K* agent, long animation, long track) {
  if (!agent) return -1.0f;
  const PlayAnim_K* player = agent->GetPlayAnim().GetPtr();
  const Animation_K* anim = agent->GetAnimation(animation).GetPtr();
  const float speed = player ? player->GetSlot(0).speed : 0.0f;
  if (!anim || !player || speed == 0.0f) return -1.0f;
  // The message time is in the animation's own time; at speed 2 an action at 1.0 comes after 0.5
  // seconds.
  return anim->GetTimeFromMessage(kActionMessage, track, 0.0f) / speed;
}

float GetPercentAfterAction(AnimatedAgent_K* agent, long animation, long track) {
  const float action = GetAnimationActionTime(agent, animation, track);
  // An action time of exactly 0 is treated like an unknown one.
  if (action <= 0.0f) return -1.0f;
  const PlayAnim_K* player = agent->GetPlayAnim().GetPtr();
  const Animation_K* playing = player ? player->GetSlot(0).animation.GetPtr() : nullptr;
  if (!playing) return -1.0f;
  // Length and current time are those of whatever the first slot is playing, so the answer means
  // something only while that is the animation asked about. With an action at 1, a length of 3 and
  // a current time of 2 the result is 0.5.
  const float length = playing->GetDuration(), now = player->GetCurTime(0);
  if (now < action || length <= action) return -1.0f;
  return (now - action) / (length - action);
}

// Nothing is copied: the starts point into the caller's text, which has to outlive them, and a
// piece is not terminated at its star, so it must be read with its length. A null text gives one
// empty piece.
void PrecalcDecoupage(const char* text, long& count, const char** starts, long* lengths) {
  count = 1;
  starts[0] = text ? text : "";
  const char* at = starts[0];
  while (count < kMaxPieces) {
    const char* star = std::strchr(at, '*');
    if (!star) break;
    ++count;
    starts[count - 1] = star + 1;
    // A piece's length is known only once the star behind it is found, hence the index one behind
    // the new piece. "ab*c" gives lengths 2 and 1, the last one set after the loop.
    lengths[count - 2] = static_cast<long>(star - starts[count - 2]);
    at = star + 1;
  }
  lengths[count - 1] = static_cast<long>(std::strlen(starts[count - 1]));
}
