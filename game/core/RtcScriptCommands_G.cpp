// The commands of cut-scene scripts, one function a kind. A record of kind -1
// was built for a command run at once by a track message: the blocking kinds
// then ask for no completion message.
#include <cstdio>
#include <cstring>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/AnimFrame_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/RtcScriptServices_G.h"
#include "game/core/RtcScripted_G.h"
#include "game/core/CutSceneLook_G.h"

namespace {

using cut_scene_look_g::kFxDepthOfField;
using cut_scene_look_g::kStripTime;
using cut_scene_look_g::kStripHeight;

// Renderer effect flag that effect number 4 of CF_StartRtcFX turns on and off.
constexpr uint32_t kFxColour = 4;
constexpr float kFadeOutTime = 0.1f;
constexpr float kFadeInTime = 0.3f;
// Taken off a text's time so that the next command comes slightly before the text's time is up: a
// value of 3 waits 2.975.
constexpr float kTextMargin = 0.025f;
// A text whose value reaches this asks for no message 112, so the queue stays on it until
// something else sends one.
constexpr float kTextHolds = 60.0f;
// The tunable of the seconds per character of a line without voice.
constexpr long kDialogPerCharTunable = 20;
// Counts the terminating zero, so 255 bytes of text at most reach the HUD.
constexpr long kSubtitleMax = 256;

const RtcScriptServices_G& S() { return RtcScriptServices_G::Get(); }

// Null both when the node is gone and when it carries no agent, so callers test once.
Agent_K* AgentOf(const Node_KHdl& node) {
  const Node_K* n = node.GetPtr();
  return n ? n->GetAgent().GetPtr() : nullptr;
}

// The creature services are only called on agents that pass this test; for any other node the
// callers get null.
Agent_K* CreatureOf(const Node_KHdl& node) {
  Agent_K* a = AgentOf(node);
  return a && S().IsCreature(a) ? a : nullptr;
}

// Null without a player as well as without a game: camera and effect commands are then dropped.
Game_K* GameWithPlayers(RtcScriptAgent_G* agent) {
  Game_K* g = agent ? agent->GetGamePtr() : nullptr;
  return g && g->GetPlayerCount() > 0 ? g : nullptr;
}

void SendNext(RtcScriptAgent_G* agent, float delay) {
  ABC_ScriptManager* sm = gCore->ScriptMgr;
  // A wait of 0 comes on the next timed-message pass.
  if (sm && agent) sm->SendTimed(RtcScriptAgent_G::MSG_NEXT_COMMAND, agent, delay > 0.0f ? delay : 0.0f);
}

// Completion for commands that have already done their work when they answer 0, sent without a
// delay.
void SendNextNow(RtcScriptAgent_G* agent) {
  if (gCore->ScriptMgr && agent) gCore->ScriptMgr->Send(RtcScriptAgent_G::MSG_NEXT_COMMAND, agent);
}

// Drops the command when the game has no player. The record lives on the caller's stack; commands
// without data pass null.
void Camera(RtcScriptAgent_G* agent, long id, CAM_COMMUNICATION* record) {
  if (Game_K* g = GameWithPlayers(agent)) S().SendCAMCommand(g, id, record);
}

// Kinds 3, 6 and 7: the first node, the second when it lives, the mode.
int CameraNodesAndMode(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, long id) {
  CAM_COMMUNICATION r;
  r.words[0] = c->first.GetWord();
  // A second node that no longer lives is sent as 0, while the first node's word goes out
  // unchecked.
  r.words[1] = c->second.GetPtr() ? c->second.GetWord() : 0;
  // The cast goes through a signed integer because converting a negative float straight to
  // unsigned is undefined; -1.0 becomes 0xFFFFFFFF this way.
  r.words[2] = static_cast<uint32_t>(static_cast<int32_t>(c->value));
  Camera(agent, id, &r);
  return 1;
}

// Turns a creature towards a position read once, when the command runs. Any non-null text selects
// camera 0 as the target, whatever the text says; otherwise the second node is used. A missing
// creature or target leaves the facing alone and still answers 1.
int CF_OrientNodes(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  Agent_K* a = CreatureOf(c->first);
  if (!a) return 1;
  if (c->text) {
    Game_K* g = GameWithPlayers(agent);
    const Node_K* cam = g ? g->GetCameraNode(0).GetPtr() : nullptr;
    if (cam) S().FacePosition(a, cam->GetWorldTranslation());
  } else if (const Node_K* target = c->second.GetPtr()) {
    S().FacePosition(a, target->GetWorldTranslation());
  }
  return 1;
}

// Shared by kinds 1 and 2. Creatures go entirely through the services and return early, so their
// node is not touched here; other nodes are hidden or shown directly, after their agent if they
// have one.
int HideOrShow(RtcScriptCmd_K* c, bool hide) {
  Node_K* n = c->first.GetPtr();
  if (!n) return 1;
  Agent_K* a = AgentOf(c->first);
  if (a && S().IsCreature(a)) {
    if (hide)
      S().HideCreature(a);
    else
      S().UnHideCreature(a);
    return 1;
  }
  // For an agent that is not a creature, hiding clears class flag 0x20000 and showing calls
  // Restore, so both directions have to stay paired.
  if (a) {
    if (hide)
      a->classFlags &= ~0x20000u;
    else
      a->Restore();
  }
  if (hide)
    n->Hide(true);
  else
    n->UnHide(true);
  return 1;
}

int CF_HideNode(RtcScriptCmd_K* c, RtcScriptAgent_G*, bool) { return HideOrShow(c, true); }
int CF_UnHideNode(RtcScriptCmd_K* c, RtcScriptAgent_G*, bool) { return HideOrShow(c, false); }
int CF_SetCameraDialog(RtcScriptCmd_K* c, RtcScriptAgent_G* a, bool) { return CameraNodesAndMode(c, a, 2); }

// The record is laid out differently from the other camera kinds: the node goes in the second word
// and the first stays 0. The mode falls back to 1 when the value is not positive, so 2 gives 2
// while 0 or -1 gives 1.
int CF_SetCameraGame(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  CAM_COMMUNICATION r;
  r.words[0] = 0;
  r.words[1] = c->first.GetWord();
  r.words[2] = c->value > 0.0f ? static_cast<uint32_t>(static_cast<int32_t>(c->value)) : 1;
  Camera(agent, 12, &r);
  return 1;
}

// Fills the table entries of kinds with no work here. Answering 1 lets a skip run go past them.
int CF_Nothing(RtcScriptCmd_K*, RtcScriptAgent_G*, bool) { return 1; }
int CF_SetCameraFocus(RtcScriptCmd_K* c, RtcScriptAgent_G* a, bool) { return CameraNodesAndMode(c, a, 1); }
int CF_SetCameraTravelling(RtcScriptCmd_K* c, RtcScriptAgent_G* a, bool) { return CameraNodesAndMode(c, a, 3); }

// Ignores the value: the third word is fixed at 1. Both node words are passed as they are, without
// the test for a living second node made by CameraNodesAndMode.
int CF_SetCameraForced(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  CAM_COMMUNICATION r;
  r.words[0] = c->first.GetWord();
  r.words[1] = c->second.GetWord();
  r.words[2] = 1;
  Camera(agent, 4, &r);
  return 1;
}

// Sent during a skip too, unlike the smooth change below.
int CF_CameraCut(RtcScriptCmd_K*, RtcScriptAgent_G* agent, bool) {
  Camera(agent, 5, nullptr);
  return 1;
}

int CF_CameraSmooth(RtcScriptCmd_K*, RtcScriptAgent_G* agent, bool skipping) {
  if (!skipping) Camera(agent, 6, nullptr);
  return 1;
}

int CF_PlayAnim(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  // dynamic_cast of a null pointer gives null, so this one test covers a dead node, a node without
  // an agent and an agent that cannot be animated.
  auto* a = dynamic_cast<AnimatedAgent_K*>(AgentOf(c->first));
  if (!a) return 1;
  // A skip does not start the animation; it resets the agent with SetAnim(0, 0) instead.
  if (skipping) {
    a->SetAnim(0, 0);
    return 1;
  }
  SeqAnim_K seq;
  // The value is the index of the animation, cut to a whole number.
  seq.animation = agent->GetAnimation(static_cast<long>(c->value));
  // No end message is asked for: this kind runs at once and the script does not wait on it. Kind
  // 32 is the one that waits.
  seq.endMessage = 0;
  // Read when the command runs, so an earlier ChangeSmoothAnim command applies to the animations
  // started after it.
  seq.blendTime = agent->GetAnimBlendTime();
  seq.speed = 1.0f;
  seq.startTime = 0.0f;
  seq.blend = 1;
  seq.playOnce = 0;
  seq.endParam = 0.0f;
  seq.blendSpeed = 1.0f;
  a->SetSeq(seq, 0);
  return 1;
}

// The empty handle and message 0 mean that nobody is told when the strip is in place, as suits a
// kind that runs at once.
int CF_AddStrip(RtcScriptCmd_K*, RtcScriptAgent_G*, bool) {
  S().StartStripOn(kStripTime, kStripHeight, ABC_AgentHdl(), 0, 0);
  return 1;
}

int CF_RemoveStrip(RtcScriptCmd_K*, RtcScriptAgent_G*, bool) {
  S().StartStripOff(kStripTime, kStripHeight, ABC_AgentHdl(), 0, 0);
  return 1;
}

// Starts a walk and answers 1 without waiting; a later WaitGoto command does the waiting. In a
// skip the creature is put straight on the target instead.
int CF_Goto(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  Agent_K* a = CreatureOf(c->first);
  const Node_K* target = c->second.GetPtr();
  if (!a || !target) return 1;
  if (!skipping) {
    // The mover is registered before the walk starts, in the same list that CF_WaitGoto_B adds to.
    if (RtcScripted_G* p = agent->GetScripted()) p->AddGotoPlayer(S().GetMover(a));
    S().StartWalk(a, target->GetWorldTranslation(), c->value);
    return 1;
  }
  S().PlaceCreature(a, target->GetWorldTranslation());
  // Answering 0 stops the skip run here, so message 112 must be sent or nothing would carry the
  // script on.
  SendNextNow(agent);
  return 0;
}

// One value carries both switch and depth: below 0 turns the effect off, exactly 0 turns it on at
// depth 50, and a positive value is the depth itself.
int CF_SetDof(RtcScriptCmd_K* c, RtcScriptAgent_G*, bool) {
  Renderer_K* rdr = gCore->MainRdr;
  if (!rdr) return 1;
  if (c->value < 0.0f) {
    rdr->DisableEffectFlag(kFxDepthOfField);
    return 1;
  }
  rdr->EnableEffectFlag(kFxDepthOfField);
  rdr->SetDOF_Depth(c->value == 0.0f ? 50.0f : c->value);
  return 1;
}

int CF_ClearText(RtcScriptCmd_K*, RtcScriptAgent_G*, bool) {
  S().DialogTextOff();
  return 1;
}

int CF_StartCountDown(RtcScriptCmd_K* c, RtcScriptAgent_G*, bool) {
  // The service gets the value twice, once raised by 1: a command of 5 passes 6 and 5.
  S().StartCountDown(c->value + 1.0f, c->value);
  return 1;
}

// Starts the animation the world holds for the node. Without a living node, a world or such an
// animation it does nothing and still answers 1.
int CF_StartKeyFrame(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  if (!c->first.GetPtr()) return 1;
  Game_K* g = agent->GetGamePtr();
  World_K* w = g ? g->GetWorldPtr() : nullptr;
  if (!w) return 1;
  if (AnimFrame_K* anim = w->GetAnimationOnNode(c->first, true).GetPtr()) anim->DoStart(0.0f, 0.0f, -1.0f);
  return 1;
}

int CF_StartRtcFX(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  Game_K* g = GameWithPlayers(agent);
  if (!g) return 1;
  // The number picks the effect, and for 3 and 4 a value above 0 means on. Effect 1 is a camera
  // command and ignores the value.
  switch (c->number) {
    case 1:
      S().SendCAMCommand(g, 19, nullptr);
      break;
    case 3:
      if (gData.Cons) gData.Cons->InterpCommand(c->value > 0.0f ? "ebe on" : "ebe off");
      break;
    case 4:
      if (Renderer_K* rdr = gCore->MainRdr) {
        if (c->value > 0.0f)
          rdr->EnableEffectFlag(kFxColour);
        else
          rdr->DisableEffectFlag(kFxColour);
      }
      break;
    default:
      // Rumble (2) waits for the vibration manager.
      break;
  }
  return 1;
}

// Sets the blend time of the PlayAnim commands that follow. A negative value brings back 0.75, the
// agent's initial setting; 0 is kept as 0.
int CF_ChangeSmoothAnim(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  agent->SetAnimBlendTime(c->value < 0.0f ? 0.75f : c->value);
  return 1;
}

int CF_UnHideAllCreatures(RtcScriptCmd_K*, RtcScriptAgent_G*, bool) {
  // The argument false shows the creatures again.
  S().HideAllCreaturesForRtc(false);
  return 1;
}

// The fades: a queued one asks for message 112 at its end, one run at once
// for nothing.
ABC_AgentHdl Asker(RtcScriptCmd_K* c, RtcScriptAgent_G* agent) {
  // Tests the record's own kind, not the kind being run: an immediate command reaches its function
  // through a separate argument while its record keeps -1. Must agree with AskedMessage, which
  // makes the same test.
  return c->kind != RTC_CMD_IMMEDIATE ? ABC_AgentHdl(agent->GetHandle()) : ABC_AgentHdl();
}
int AskedMessage(RtcScriptCmd_K* c) { return c->kind != RTC_CMD_IMMEDIATE ? RtcScriptAgent_G::MSG_NEXT_COMMAND : 0; }

// A skip uses a fade of length 0 with nobody to notify, so the fade still takes effect but no late
// message 112 reaches the queue. The last flag is set only for a value of exactly 1.
int CF_FadeToBlack_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (skipping)
    S().StartFadeToBlack(0.0f, ABC_AgentHdl(), 0, 0, false, false, false);
  else
    S().StartFadeToBlack(kFadeOutTime, Asker(c, agent), AskedMessage(c), 0, false, false, c->value == 1.0f);
  return 1;
}

// A skip drops the fade outright instead of playing it back.
int CF_FadeFromBlack_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (skipping)
    S().DisableFade(false);
  else
    S().StartFadeFromBlack(kFadeInTime, Asker(c, agent), AskedMessage(c), 0, false, false, c->value == 1.0f);
  return 1;
}

// Uses the black fade's service with the sixth argument set for white. A skip starts nothing, and
// CF_FadeFromWhite_B likewise does nothing then.
int CF_FadeToWhite_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (!skipping) S().StartFadeToBlack(kFadeOutTime, Asker(c, agent), AskedMessage(c), 0, false, true, true);
  return 1;
}

int CF_FadeFromWhite_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (!skipping) S().StartFadeFromBlack(kFadeInTime, Asker(c, agent), AskedMessage(c), 0, false, true, true);
  return 1;
}

// The wait is only a delayed message 112. A skip sends none, since answering 1 already lets the
// run go on and a late message would advance the queue again.
int CF_Wait_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (!skipping) SendNext(agent, c->value);
  return 1;
}

// Shows nothing itself; it only times how long the queue stays on the text. Values from 60 up send
// no message.
int CF_SetText_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (!skipping && c->value < kTextHolds) SendNext(agent, c->value - kTextMargin);
  return 1;
}

int CF_WaitAnim_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  Agent_K* a = CreatureOf(c->first);
  if (!a) return 1;
  if (skipping) {
    if (auto* anim = dynamic_cast<AnimatedAgent_K*>(a)) anim->SetAnim(0, 0);
    return 1;
  }
  // The service is handed message 112 for the animation's end, so nothing is sent from here.
  S().PlayAnimAndWait(a, agent->GetAnimation(static_cast<long>(c->value)), RtcScriptAgent_G::MSG_NEXT_COMMAND);
  return 1;
}

// Speaks and subtitles one line. Message 112 comes from a single source: the end of the voice when
// it plays, or else a timed message after the estimated length.
int CF_PlayDialog_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (skipping) {
    S().DialogTextOff();
    return 1;
  }
  // The text is looked up now: a language reload since the queueing moved it.
  const char* text = TT(c->number);
  // Estimate for a line without voice, counted in bytes of the text. With a tunable of 0.05, 40
  // characters give 1 + 2 * 0.05 * 40 = 5.
  float length = 1.0f + 2.0f * ParameterValues[kDialogPerCharTunable] * static_cast<float>(std::strlen(text));
  char stream[32];
  // The voice stream is named after the text id: id 120 looks for "TT 120".
  std::snprintf(stream, sizeof stream, "TT %d", static_cast<int>(c->number));
  // Only a queued line asks for the end of its voice: one run at once would
  // release whatever blocking command the queue waits on.
  const bool queued = c->kind != RTC_CMD_IMMEDIATE;
  bool plays = false;
  if (SoundManager_K* sm = gCore->SoundMgr) {
    // A negative answer means that no voice started; the timed path below then takes over.
    plays = sm->PlayStreamSound(stream, 1, c->first, nullptr,
                                queued ? ABC_AgentHdl(agent->GetHandle()) : ABC_AgentHdl(),
                                queued ? RtcScriptAgent_G::MSG_NEXT_COMMAND : 0) >= 0;
    if (plays) {
      const float d = sm->GetStreamSoundDuration(stream);
      // A duration that is not positive keeps the estimate, so the subtitle still gets a usable
      // length.
      if (d > 0.0f) length = d;
    }
  }
  // Not sent when the voice plays, because its end already sends message 112 and a second one
  // would advance the queue twice.
  if (!plays && queued) SendNext(agent, length);
  // Without a voice the text is shown even with subtitles off, or the line would be lost
  // altogether.
  if (!plays || S().SubtitlesOn()) {
    // The HUD gets a copy bounded to its line, whatever the text's length.
    char subtitle[kSubtitleMax];
    // The text goes through "%s" so that a percent sign in it is printed and not read as a format.
    std::snprintf(subtitle, sizeof subtitle, "%s", text);
    S().ShowDialogText(subtitle, length);
  }
  return 1;
}

// Puts a node or creature at a place, turned as the place is. It works the same in a skip, and
// once placed it sends message 112 itself and answers 0.
int CF_PosPerso_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool) {
  Node_K* n = c->first.GetPtr();
  if (!n) return 0;
  Game_K* g = agent->GetGamePtr();
  // A node without an agent is given one of class Creatures_G and shown, so the agent is read
  // again afterwards.
  if (!n->GetAgent().GetPtr() && g) {
    g->CreateAgentForNode(n, Name_K("Creatures_G"));
    n->UnHide(false);
  }
  Agent_K* a = n->GetAgent().GetPtr();
  const Node_K* place = c->second.GetPtr();
  if (!a || !place) return 0;
  Vec3f at = place->GetWorldTranslation();
  World_K* w = g ? g->GetWorldPtr() : nullptr;
  if (w) {
    ColLineResult_K hit;
    // Looks for the ground from 0.3 above the place down over a length of 4.3, so to 4.0 below it:
    // for a height of 10, from 10.3 to 6.0. Starting above still finds ground lying slightly
    // higher than the place.
    const Segment_K down(Vec3f(at.x, at.y + 0.3f, at.z), Vec3f(0, -1, 0), 4.3f);
    // Only the height is taken from the hit; without one the place's own height stands.
    if (w->GetCollisionLines(down, hit, ColMask(0x1FE3, 4), 0)) at.y = hit.point.y;
  }
  const Quat rot = place->GetRotInWorld();
  if (S().IsCreature(a)) {
    // Clears the position to face before the new rotation is given, so that an earlier facing
    // order does not compete with it.
    S().ClearPositionToFace(a);
    S().PlaceCreature(a, at, rot);
  } else {
    n->SetFromWorldTransRot(at, rot);
    n->Changed();
    n->Update();
  }
  // A player also needs the surroundings brought along: the point to avoid and the game's
  // streaming both take the final position, after the ground correction.
  if (S().IsPlayer(a)) {
    S().SetPointToAvoid(at, 10.0f);
    if (g) g->Stream(at, Agent_KHdl(), 0);
  }
  SendNextNow(agent);
  return 0;
}

int CF_PosVehicule_B(RtcScriptCmd_K*, RtcScriptAgent_G*, bool) { return 0; }

// Sends no message 112 itself: it registers the creature's mover and switches on the agent's
// CheckEndOfGoto behaviour, which watches for the arrival. A skip needs no watch, as CF_Goto has
// already placed the walker.
int CF_WaitGoto_B(RtcScriptCmd_K* c, RtcScriptAgent_G* agent, bool skipping) {
  if (skipping) return 1;
  Agent_K* a = CreatureOf(c->first);
  if (!a) return 1;
  if (RtcScripted_G* p = agent->GetScripted()) p->AddGotoPlayer(S().GetMover(a));
  agent->ActivateGotoWatch();
  return 1;
}

}  // namespace

// Indexed by kind, so the order must follow CMD_RTC_SCRIPT exactly. Kinds 5, 9, 16, 23, 25 and 37
// run CF_Nothing. An entry left off the end would compile and become a null pointer.
const RtcScriptCmdFunction STC_CommandFunction[kRtcCmdCount] = {
    CF_OrientNodes,    CF_HideNode,         CF_UnHideNode,      CF_SetCameraDialog,   CF_SetCameraGame,
    CF_Nothing,        CF_SetCameraFocus,   CF_SetCameraTravelling, CF_SetCameraForced, CF_Nothing,
    CF_CameraCut,      CF_CameraSmooth,     CF_PlayAnim,        CF_AddStrip,          CF_RemoveStrip,
    CF_Goto,           CF_Nothing,          CF_SetDof,          CF_ClearText,         CF_StartCountDown,
    CF_StartKeyFrame,  CF_StartRtcFX,       CF_ChangeSmoothAnim, CF_Nothing,          CF_UnHideAllCreatures,
    CF_Nothing,        CF_FadeToBlack_B,    CF_FadeFromBlack_B, CF_FadeToWhite_B,     CF_FadeFromWhite_B,
    CF_Wait_B,         CF_SetText_B,        CF_WaitAnim_B,      CF_PlayDialog_B,      CF_PosPerso_B,
    CF_PosVehicule_B,  CF_WaitGoto_B,       CF_Nothing,
};

const char* RtcScriptCmdName(int32_t kind) {
  // Same order as the enum and the function table; a new kind has to be added to all three and to
  // kRtcCmdCount.
  static const char* const kNames[kRtcCmdCount] = {
      "OrientNodes", "HideNode",      "UnHideNode",     "SetCameraDialog",  "SetCameraGame", "SetCameraChase",
      "SetCameraFocus", "SetCameraTravelling", "SetCameraForced", "SetCameraForceTrav", "CameraCut",
      "CameraSmooth", "PlayAnim",    "AddStrip",       "RemoveStrip",      "Goto",          "Skip",
      "SetDof",      "ClearText",     "StartCountDown", "StartKeyFrame",    "StartRtcFX",    "ChangeSmoothAnim",
      "PlaySound",   "UnHideAllCreatures", "Void",      "FadeToBlack",      "FadeFromBlack", "FadeToWhite",
      "FadeFromWhite", "Wait",        "SetText",        "WaitAnim",         "PlayDialog",    "PosPerso",
      "PosVehicule", "WaitGoto",      "End",
  };
  return kind >= 0 && kind < kRtcCmdCount ? kNames[kind] : "?";
}

// The function is chosen by the kind argument while the record keeps its own kind, which is how
// the commands tell an immediate run (-1) from a queued one.
int RunRtcScriptCommand(RtcScriptCmd_K& cmd, RtcScriptAgent_G* agent, bool skipping, int32_t kind) {
  // Several commands use the agent without testing it and rely on this check. Answering 1 lets a
  // skip run continue past a dropped command.
  if (kind < 0 || kind >= kRtcCmdCount || !agent) {
    ConsoleSink_K::PrintErrorString(0x800000, "?>RtcScriptAgent_G: script command of kind %d dropped\n",
                                    static_cast<int>(kind));
    return 1;
  }
  return STC_CommandFunction[kind](&cmd, agent, skipping);
}
