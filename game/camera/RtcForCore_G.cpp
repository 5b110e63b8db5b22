/*
 * Answers the core's cut-scene calls by casting the agent, mover or game it is given to the game's
 * own classes and passing the call on; where a cast fails, the call does nothing or gives null,
 * false or an empty handle. The answering object has no state of its own. A scripted walk runs
 * from StartWalk through repeated IsWalkerWaiting calls to EndWalk, and its state lives in the
 * mover: the program set aside, its index and the flag that says one is kept.
 */
#include "game/camera/RtcForCore_G.h"

#include "engine/program/Game_K.h"
#include "game/camera/CameraMove_G.h"
#include "game/characters/Player_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/MoveCommands.h"
#include "game/creatures/PCommand_K.h"

namespace {

const RtcForCore_G kAnswers;

constexpr float kGotoDistance = 0.5f;
// The walk is ended by EndWalk, not by this wait running out.
constexpr float kWaitForever = 1e12f;
// These two must match the types that PCom_GOTOABSPOS and PCom_WAITFOR give their commands, since
// the walk is recognised by them.
constexpr int32_t kGotoCommand = 0;
constexpr int32_t kWaitCommand = 3;

Creatures_G* Creature(Agent_K* a) { return dynamic_cast<Creatures_G*>(a); }

CreaturesMove_G* MoverOf(Agent_K* a) {
  Creatures_G* c = Creature(a);
  return c ? dynamic_cast<CreaturesMove_G*>(c->GetMover().GetPtr()) : nullptr;
}

// The handle is resolved afresh at each call, so one that no longer leads to a creature's mover
// gives null.
CreaturesMove_G* Walker(const BaseObject_KHdl& h) { return dynamic_cast<CreaturesMove_G*>(LodMove_KHdl(h).GetPtr()); }

// Goes from the game's camera 0 to its manipulator; a missing game, agent or manipulator, or one
// of another class, gives null.
CameraMove_G* GameCamera(Game_K* game) {
  CameraAgent_K* agent = game ? game->GetCamera(0).GetPtr() : nullptr;
  return agent ? dynamic_cast<CameraMove_G*>(ResolveHandle_K(agent->GetCameraManipulator(-1))) : nullptr;
}

}  // namespace

bool RtcForCore_G::IsCreature(Agent_K* a) const { return Creature(a) != nullptr; }

bool RtcForCore_G::IsPlayer(Agent_K* a) const {
  Creatures_G* c = Creature(a);
  return c && c->IsPlayer();
}

void RtcForCore_G::SetNonInteractive(Agent_K* a, bool f0, bool f1, bool f2, bool f3) const {
  if (CreaturesMove_G* m = MoverOf(a)) m->StartMissionNonInteractiveState(f0, f1, f2, f3);
}

void RtcForCore_G::SetInteractive(Agent_K* a, bool f) const {
  if (CreaturesMove_G* m = MoverOf(a)) m->StartMissionInteractiveState(f);
}

void RtcForCore_G::HideCreature(Agent_K* a) const {
  if (Creatures_G* c = Creature(a)) c->HideCreature();
}

void RtcForCore_G::UnHideCreature(Agent_K* a) const {
  if (Creatures_G* c = Creature(a)) c->UnHideCreature();
}

void RtcForCore_G::HideAllCreaturesForRtc(bool hide) const { Creatures_G::HideAllCreaturesForRtc(hide); }

void RtcForCore_G::FacePosition(Agent_K* a, const Vec3f& p) const {
  if (CreaturesMove_G* m = MoverOf(a)) m->SetPositionToFace(p);
}

void RtcForCore_G::ClearPositionToFace(Agent_K* a) const {
  if (CreaturesMove_G* m = MoverOf(a)) m->ClearPositionToFace();
}

void RtcForCore_G::StopAnims(Agent_K* a) const {
  if (Creatures_G* c = Creature(a)) c->SetAnim(0, 0);
}

BaseObject_KHdl RtcForCore_G::GetMover(Agent_K* a) const {
  Creatures_G* c = Creature(a);
  return c ? BaseObject_KHdl(c->GetMover()) : BaseObject_KHdl();
}

Node_K* RtcForCore_G::GetWalkerNode(const BaseObject_KHdl& mover) const {
  CreaturesMove_G* m = Walker(mover);
  return m ? m->GetNode(0).GetPtr() : nullptr;
}

// Asking also moves the walk on, so this has to be called repeatedly while a walk runs; a mover
// that cannot be resolved is not waiting.
bool RtcForCore_G::IsWalkerWaiting(const BaseObject_KHdl& mover) const {
  CreaturesMove_G* m = Walker(mover);
  if (!m) return false;
  // The walk's goto stays current at its goal, as every goto does (a
  // creature told to stand at a place keeps standing there); the walk itself
  // moves the walker on to its wait once the goto's radius holds it.
  if (m->walkProgramKept && m->commandIndex == 0 && m->CurrentCommandKind() == kGotoCommand) {
    PCom_K& go = m->commandStack[0];
    // Takes the steering output, which is dropped: only the returned value matters here.
    PCommand_K probe;
    // A result of 0 means the goal is reached. The index then goes from 0, the goto, to 1, the
    // wait, so the test below can already hold in the same call. A negative radius is left out of
    // this test.
    if (go.radius >= 0.0f && SteerTo(m, probe, go.pos, go.speed, go.radius) == 0) m->commandIndex = 1;
  }
  return m->CurrentCommandKind() == kWaitCommand;
}

void RtcForCore_G::SetWalkerNonInteractive(const BaseObject_KHdl& mover) const {
  if (CreaturesMove_G* m = Walker(mover)) m->StartMissionNonInteractiveState(true, true, false, false);
}

void RtcForCore_G::StartWalk(Agent_K* a, const Vec3f& target, float speed) const {
  CreaturesMove_G* m = MoverOf(a);
  if (!m) return;
  m->SetCurrentState(INIT);
  // The walker's own program is set aside for the walk's two commands; a
  // walker already walking keeps the program it had before its first walk.
  if (!m->walkProgramKept) {
    // The program and its index are saved before ResetCommandStack, which would otherwise lose
    // them.
    m->walkProgram = m->commandStack;
    m->walkProgramIndex = m->commandIndex;
    m->walkProgramKept = 1;
  }
  m->ResetCommandStack();
  // The goto has to be command 0 and the wait command 1: IsWalkerWaiting and EndWalk both rely on
  // that order.
  m->PCom_GOTOABSPOS(true, target, speed, kGotoDistance);
  m->PCom_WAITFOR(false, kWaitForever);
}

void RtcForCore_G::EndWalk(const BaseObject_KHdl& mover) const {
  CreaturesMove_G* m = Walker(mover);
  if (!m || !m->walkProgramKept) return;
  // Cleared before the program is looked at, so a second EndWalk does nothing and the next
  // StartWalk saves afresh, whether or not the program is given back below.
  m->walkProgramKept = 0;
  // Given back only over the walk's own commands: a program the walker was
  // handed meanwhile (a reset, a new order) stays.
  const bool walking = m->commandStack.GetSize() == 2 && m->commandStack[0].type == kGotoCommand &&
                       m->commandStack[1].type == kWaitCommand;
  if (walking) {
    m->commandStack = m->walkProgram;
    m->commandIndex = m->walkProgramIndex;
    // Its command starts again with a first frame.
    m->commandLastIndex = -1;
  }
  // The saved program is dropped in both cases, given back or not.
  m->walkProgram.Empty();
}

void RtcForCore_G::PlaceCreature(Agent_K* a, const Vec3f& p) const {
  if (CreaturesMove_G* m = MoverOf(a)) m->SetMyPos(p, true, true, true);
}

void RtcForCore_G::PlaceCreature(Agent_K* a, const Vec3f& p, const Quat& q) const {
  CreaturesMove_G* m = MoverOf(a);
  if (!m) return;
  m->SetMyPosAndRot(p, q, true, true, true);
  Game_K* game = a->GetGame().GetPtr();
  // Without a game or a world the creature is still placed, but its collision volume is not
  // updated.
  if (World_K* w = game ? game->GetWorldPtr() : nullptr) m->UpdateCollisionVolume(w, true);
}

void RtcForCore_G::SetPointToAvoid(const Vec3f& p, float radius) const { Creatures_G::SetPointToAvoid(p, radius); }

void RtcForCore_G::PlayAnimAndWait(Agent_K* a, const Animation_KHdl& anim, int msg) const {
  Creatures_G* c = Creature(a);
  if (!c) return;
  // The behaviour that checks for the script message is activated before the animation is given
  // that message.
  c->_ActivateBehavior(Behavior_K(&Creatures_G::CheckRtcScriptMessage), -1);
  c->SetAnimHdlAndMsg(anim, msg, 0, 0.0f);
}

void RtcForCore_G::SendCAMCommand(Game_K* game, long id, CAM_COMMUNICATION* record) const {
  if (CameraMove_G* cam = GameCamera(game)) cam->SendCAMCommand(id, record);
}

void RtcForCore_G::CamRtcReset(Game_K* game) const {
  if (CameraMove_G* cam = GameCamera(game)) cam->CAM_RTC_Reset();
}

void RtcForCore_G::HidePlayerInterface(Agent_K* a) const {
  if (auto* player = dynamic_cast<Player_G*>(a)) player->HidePlayerInterface();
}

void RtcForCore_G::ShowPlayerInterface(Agent_K* a) const {
  if (auto* player = dynamic_cast<Player_G*>(a)) player->ShowPlayerInterface();
}

// kAnswers has static storage, so the pointer handed over stays valid until the program ends.
void RtcForCore_G::Install() { RtcScriptServices_G::Install(&kAnswers); }
void RtcForCore_G::Uninstall() { RtcScriptServices_G::Install(nullptr); }
