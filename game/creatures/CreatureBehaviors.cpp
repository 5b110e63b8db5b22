// The creature agent's behaviours: they turn the messages of animations,
// volumes and cut-scenes into footsteps, footprints, weapon trails, particle
// effects, mission starts, cut-scene steps and teleports.
#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/InGameDatas_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureHitServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureRope_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kNoValue;

// Message numbers the behaviours below listen for. They must agree with what animations, volumes
// and scripts send, or a behaviour never wakes.
enum : int {
  kMsgFlame = 30,
  kMsgFlamePause = 31,
  kMsgFlameReset = 32,
  kMsgContact = 74,
  kMsgRtcAnimEnd = 112,
  kMsgNoteSample = 119,
  kMsgTeleportPlace = 165,
  kMsgTeleportCarried = 166,
  kMsgTeleportExecute = 167,
  kMsgTrailFirstOn = 182,
  kMsgTrailFirstOff = 183,
  kMsgTrailSecondOn = 184,
  kMsgTrailSecondOff = 185,
  kMsgStreamed = 193,
  kMsgFoot = 196,
  kMsgFootPrint = 197,
  kMsgAnimChange = 199,
  kMsgStartMission = 228,
  kMsgStep = 235,
};
constexpr uint32_t kNodeNotPosedByScene = 0x10000000;

CreaturesMove_G* MoverOf(Creatures_G& c) { return dynamic_cast<CreaturesMove_G*>(c.GetObjectMove().GetPtr()); }

// Either answer is enough: the creature's own mark or the game services' list.
bool IsPlayerAgent(Creatures_G& c) { return c.IsPlayer() || CreatureGameServices_G::Get().IsPlayer(c); }

// Inverting promotes the bit to int, hence the cast back to 16 bits. A null record is allowed and
// left alone.
void ClearBit(ABC_Behavior* rec, uint16_t bit) {
  if (rec) rec->flags &= static_cast<uint16_t>(~bit);
}

// The bone of a registered animation message in its skeleton, -1 without.
long BoneIndex(const RegMessage_K& msg) { return msg.skel && msg.bone ? msg.skel->GetNodeIndex(msg.bone) : -1; }

// The first child of the node of the agent that sent the last matched
// message: a teleport volume's target.
Node_K* SenderTarget(Creatures_G& c) {
  // The sender is that of the last matched message, so c.Message must have matched the wanted one
  // just before. A sender that is gone, is no agent or has no node gives null.
  auto* sender = dynamic_cast<Agent_K*>(ResolveHandle_K(c.GetMsgSender()));
  Node_K* node = sender ? sender->GetNode().GetPtr() : nullptr;
  return node ? node->GetHeadSon() : nullptr;
}

// Takes the teleport target from the volume that sent the message; false
// when the volume gives none.
bool TakeTeleportTarget(Creatures_G& c) {
  // Position and rotation are written together or not at all, so a volume without a target leaves
  // the old pair whole.
  Node_K* target = SenderTarget(c);
  if (!target) return false;
  c.TeleportPos = target->GetWorldTranslation();
  c.TeleportRot = target->GetRotInWorld();
  return true;
}

// The step sound of the creature's state and ground; `fire` when the
// ground chose it.
long FootstepSound(CreaturesMove_G& m, bool& fire) {
  // Cleared before the early returns, so rope, wall, ball and raft steps never count as chosen by
  // the ground.
  fire = false;
  // Drawn once and added to the first number of a group of sounds. The groups start three numbers
  // apart, while 78, 79 and 97 are single sounds used without it.
  const long k = Alea(0, 2);
  // The rope's sound wins over state and ground, and the state wins over the ground.
  if (m.currentRope) return m.currentRope->stepSound;
  const MOVE_STATES s = m.currentState;
  if (s >= WALLCLIMBWAIT && s <= WALLCLIMBLAND) return 80 + k;
  if (s == LANDBALL || s == LANDBALLEND || s == BALLWALKING) return 83 + k;
  if (s == RAFT) return 97;
  fire = true;
  const uint32_t low = static_cast<uint32_t>(m.groundFlags);
  // Bits 18 to 21 of the ground flags choose the sound: 0x80000 shifted by 18 is 2, which gives
  // the group at 55. Values not listed fall through to the next four bits.
  switch ((low >> 18) & 0xF) {
    case 1: return 61 + k;
    case 2:
    case 10: return 55 + k;
    case 3: return 64 + k;
    case 4: return 52 + k;
    case 5: return 58 + k;
    case 6: return 70 + k;
    case 7: return 67 + k;
    case 8: return 73 + k;
    default: break;
  }
  // Bits 22 to 25 are asked only when the first group gave nothing; the group at 49 is the last
  // resort.
  switch ((low >> 22) & 0xF) {
    case 6: return 78;
    case 5: return 79;
    default: return 49 + k;
  }
}

bool FireFeetOn() {
  // The game has no fire-feet mode of its own yet: the debug switch stands
  // for it.
  return FLAG_DebugFIRE != 0;
}

// The categories' answers shared by every behaviour: a test that holds
// (9, 14), a run that never finishes (11).
long Always(long code) {
  // Bodies call this for the codes they do not handle themselves. All but three codes come back as
  // kBehaviorUnhandled.
  switch (code) {
    case BS_CAN_START:
    case BS_STEP_WAIT: return 1;
    case BS_IS_FINISHED: return 0;
    default: return kBehaviorUnhandled;
  }
}

}  // namespace

// The shared shell of the behaviours below. Each passes its own member pointer, its record and a
// body that answers one code at a time; the body receives the creature as an argument, so the
// lambdas capture nothing.
long Creatures_G::MessageBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec,
                                  bool inDefaultCategory, MessageBody body) {
  // The engine's frame puts every behaviour in category 0; one that belongs
  // to none answers its declaration itself, so that no category activation
  // reaches it.
  if (!inDefaultCategory && rec && (code == BS_DECLARE || code == BS_INIT_LOCALS)) {
    if (code == BS_INIT_LOCALS) rec->SetLocalDataSize(0);
    return 1;
  }
  return BehaviorFrame(self, code, rec, {}, nullptr, 0, [&](long c) -> long { return body(*this, c, rec); });
}

// Waits for a message whose number parameter is an animation id and stores it as the mover's
// current animation.
long Creatures_G::AnimChange(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::AnimChange), code, rec, true,
                         [](Creatures_G& c, long k, ABC_Behavior*) -> long {
                           if (k == BS_STEP_WAIT) return c.Message(kMsgAnimChange);
                           if (k == BS_STEP_DO) {
                             // A value the id cannot hold leaves it as it is.
                             const float v = c.GetMsgParam();
                             CreaturesMove_G* m = MoverOf(c);
                             // Converting a float outside the int32 range is undefined, and
                             // 2147483648 is the first value too large, so both ends are excluded.
                             // The finite test also stops NaN.
                             if (m && std::isfinite(v) && v > -2147483648.0f && v < 2147483648.0f)
                               m->currentAnim = static_cast<int32_t>(v);
                             return 1;
                           }
                           return Always(k);
                         });
}

// Starts on a contact message. The start marks the node, sets animation 0 and clears ACTIVE at
// once; the step itself has nothing left to do.
long Creatures_G::Contact(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::Contact), code, rec, false,
                         [](Creatures_G& c, long k, ABC_Behavior* r) -> long {
                           if (k == BS_CAN_START) return c.Message(kMsgContact);
                           if (k == BS_START) {
                             if (Node_K* n = c.GetNode().GetPtr()) n->EnableFlag(kNodeNotPosedByScene);
                             if (auto* a = dynamic_cast<AnimatedAgent_K*>(&c)) a->SetAnim(0, 0);
                             ClearBit(r, ABC_Behavior::ACTIVE);
                             return 1;
                           }
                           if (k == BS_STEP_DO) return 1;
                           return Always(k);
                         });
}

// Plays sound 0 from the creature's node once, at the start; the step only answers that it is
// done.
long Creatures_G::NoteTrackSample(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::NoteTrackSample), code, rec, false,
                         [](Creatures_G& c, long k, ABC_Behavior*) -> long {
                           if (k == BS_CAN_START) return c.Message(kMsgNoteSample);
                           if (k == BS_START) {
                             c.SetSound(0, kSoundFlags, c.GetNode().GetPtr());
                             return 1;
                           }
                           if (k == BS_STEP_DO) return 1;
                           return Always(k);
                         });
}

long Creatures_G::CheckRtcScriptMessage(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::CheckRtcScriptMessage), code, rec, false,
                         [](Creatures_G& c, long k, ABC_Behavior* r) -> long {
                           if (k == BS_STEP_WAIT) return c.Message(kMsgRtcAnimEnd);
                           if (k == BS_STEP_DO) {
                             // All queued end messages go at once, so several of them in one frame
                             // move the script on by one command only.
                             c.FlushEveryMessage(kMsgRtcAnimEnd);
                             auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
                             // A missing script manager or script agent skips the advance, but
                             // ACTIVE is still cleared below.
                             if (auto* rtc = sm ? dynamic_cast<RtcScriptAgent_G*>(sm->GetRtcScriptAgent(0)) : nullptr)
                               rtc->InterpNextCommand(false);
                             ClearBit(r, ABC_Behavior::ACTIVE);
                             return 1;
                           }
                           return Always(k);
                         });
}

// A teleport in three stages: the step moves the player and asks for the surroundings to be
// streamed, the finish test waits for the streamed message, and the end shows the node again and
// fades in from black.
long Creatures_G::ExecuteTeleportZone(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(
      Behavior_K(&Creatures_G::ExecuteTeleportZone), code, rec, true,
      [](Creatures_G& c, long k, ABC_Behavior* r) -> long {
        switch (k) {
          case BS_IS_FINISHED: return c.Message(kMsgStreamed) ? 1 : 0;
          case BS_END: {
            if (Node_K* n = c.GetNode().GetPtr()) n->UnHide(false);
            CreatureGameServices_G::Get().StartFadeFromBlack(0.5f, Agent_KHdl(), 0, 0, false, false, false);
            ClearBit(r, ABC_Behavior::STARTED);
            return 1;
          }
          case BS_STEP_WAIT: return c.Message(kMsgTeleportExecute);
          case BS_STEP_DO: {
            // Matched again so that the sender read by TakeTeleportTarget is the volume of this
            // message. The flush has to come after the target is taken.
            c.Message(kMsgTeleportExecute);
            const bool fromVolume = TakeTeleportTarget(c);
            c.FlushEveryMessage(kMsgTeleportExecute);
            CreaturesMove_G* m = MoverOf(c);
            // Only players teleport, and only to where a volume sends them.
            if (!IsPlayerAgent(c) || !m || !fromVolume) {
              // Clearing STARTED gives up the teleport here, before anything is moved or streamed.
              ClearBit(r, ABC_Behavior::STARTED);
              return 1;
            }
            // The state is set to INIT before the move, and the camera is reset after it, once the
            // creature stands at its new place.
            m->SetCurrentState(INIT);
            m->SetMyPosAndRot(c.TeleportPos, c.TeleportRot, true, true, true);
            if (Game_K* game = c.GetGame().GetPtr()) {
              const long slot = CreatureGameServices_G::Get().GetPlayerIndex(c);
              if (CameraAgent_K* camera = game->GetCamera(slot).GetPtr()) camera->Reset();
              // Names this creature and kMsgStreamed for the reply, the message that
              // BS_IS_FINISHED tests.
              game->Stream(c.TeleportPos, Agent_KHdl(c.GetHandle()), kMsgStreamed);
            }
            return 1;
          }
          default: return Always(k);
        }
      });
}

// Handles two messages from volumes: one places the creature itself, the other concerns only what
// a player carries. For a player the place message sets a checkpoint and a state; other creatures
// are moved on the spot.
long Creatures_G::EnterTeleportZone(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(
      Behavior_K(&Creatures_G::EnterTeleportZone), code, rec, true,
      [](Creatures_G& c, long k, ABC_Behavior*) -> long {
        if (k == BS_STEP_WAIT) return c.Message(kMsgTeleportPlace) || c.Message(kMsgTeleportCarried);
        if (k != BS_STEP_DO) return Always(k);
        CreaturesMove_G* m = MoverOf(c);
        const bool player = IsPlayerAgent(c);
        // When both messages are there the place message wins, and the carried object is dropped
        // instead of being sent on.
        const bool carriedOnly = c.Message(kMsgTeleportCarried) && !c.Message(kMsgTeleportPlace);
        if (ObjectThrow_K* carried = player && m ? m->GetCarrying().GetPtr() : nullptr) {
          // A carried object no longer found gets nothing.
          if (!carriedOnly)
            CreatureObjectServices_G::Get().StopCarryObject(*carried, false, false, -1.0f);
          else if (Agent_K* object = carried->GetAgent().GetPtr())
            c.Send(kMsgTeleportCarried, object, kNoValue);
        }
        // Asked again because SenderTarget reads the sender of the last match, and the tests above
        // may have matched the other message.
        if (c.Message(kMsgTeleportPlace)) {
          Node_K* target = SenderTarget(c);
          if (target && m) {
            if (player) {
              // The player is not moved here: the target becomes the checkpoint and
              // CheckPointPending is raised.
              CreatureGameServices_G::Get().SetCheckPoint(c, target->GetWorldTranslation(), target->GetRotInWorld());
              c.CheckPointPending = 1;
              // A dead player is forced into DEATHBLUR. A living one goes to CHECKPOINT and lets
              // go of its rope, which would otherwise stay its current rope after the state
              // change.
              if (CreatureHitServices_G::Get().IsPlayerDead()) {
                m->ForceCurrentState(DEATHBLUR);
              } else {
                m->SetCurrentState(CHECKPOINT);
                m->SetCurrentRope(nullptr);
              }
            } else {
              c.TeleportPos = target->GetWorldTranslation();
              c.TeleportRot = target->GetRotInWorld();
              m->SetMyPosAndRot(c.TeleportPos, c.TeleportRot, true, true, true);
            }
          }
        }
        c.FlushEveryMessage(kMsgTeleportPlace);
        return 1;
      });
}

// Keeps the weapon trail's two bones up to date from on and off messages. The trail runs only
// while both bones are known.
long Creatures_G::FX_WeaponBlur(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(
      Behavior_K(&Creatures_G::FX_WeaponBlur), code, rec, true, [](Creatures_G& c, long k, ABC_Behavior*) -> long {
        if (k == BS_STEP_WAIT)
          return c.Message(kMsgTrailFirstOn) || c.Message(kMsgTrailFirstOff) || c.Message(kMsgTrailSecondOn) ||
                 c.Message(kMsgTrailSecondOff);
        if (k != BS_STEP_DO) return Always(k);
        // Created on the first trail message and kept. If creation gave nothing, the next trail
        // message tries again.
        if (!c.WeaponBlurData.GetPtr() && gData.ClassMgr) {
          c.WeaponBlurData = Manipulator_KHdl(gData.ClassMgr->NewObject(Name_K("InGameCreatures_G")));
          if (auto* datas = dynamic_cast<InGameDatas_K*>(c.WeaponBlurData.GetPtr())) datas->ActivateDatas(0);
        }
        auto& t = c.WeaponTrail;
        // GetMessage returns the message just matched, so each read must directly follow its own
        // test.
        if (c.Message(kMsgTrailFirstOn)) {
          const RegMessage_K& msg = c.GetMessage();
          t.firstBone = msg.bone;
          // The two on messages may come in either order: whichever comes second finds the other
          // bone set and switches the trail on.
          if (t.secondBone) t.on = 1;
          t.extra = msg.message.param2;
        }
        if (c.Message(kMsgTrailSecondOn)) {
          t.secondBone = c.GetMessage().bone;
          if (t.firstBone) t.on = 1;
        }
        // Off messages are handled after the on messages, so an on and an off in the same step
        // leave the trail off. Losing either bone stops it, and the other bone is remembered.
        if (c.Message(kMsgTrailFirstOff)) {
          t.on = 0;
          t.firstBone = nullptr;
        }
        if (c.Message(kMsgTrailSecondOff)) {
          t.on = 0;
          t.secondBone = nullptr;
        }
        return 1;
      });
}

// Turns each foot or step message into a sound chosen by state and ground. Foot messages sound at
// the bone with a varied pitch, step messages at the creature's node.
long Creatures_G::CheckFootOnGround(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(
      Behavior_K(&Creatures_G::CheckFootOnGround), code, rec, true,
      [](Creatures_G& c, long k, ABC_Behavior*) -> long {
        if (k == BS_STEP_WAIT) return c.Message(kMsgFoot) || c.Message(kMsgStep);
        if (k != BS_STEP_DO) return Always(k);
        CreaturesMove_G* m = MoverOf(c);
        Node_K* node = c.GetNode().GetPtr();
        // Handles every queued message in one step. Each turn must end with the flush below, or
        // the same message would match for ever.
        while (c.Message(kMsgFoot) || c.Message(kMsgStep)) {
          // Foot messages are taken first. When this test matches, GetMessage below still returns
          // the foot message with its bone.
          const bool foot = c.Message(kMsgFoot);
          // A random value of 0.5 gives a pitch of 0.9, so repeated steps do not sound alike.
          const float pitch = 0.8f + 0.2f * Random();
          // Silent without a mover and during the first 0.1 of a walk; the message is still
          // flushed. The negated comparison also keeps a NaN time silent.
          const bool silent = !m || (m->currentState == WALK && !(m->timeInState > 0.1f));
          if (!silent && node) {
            bool fire = false;
            const long sound = FootstepSound(*m, fire);
            if (!foot) {
              c.SetSound(sound, kSoundFlags, node);
            } else if (const RegMessage_K& msg = c.GetMessage(); msg.bone && msg.skel) {
              c.SetSound(sound, kSoundFlags, node, msg.bone);
              c.SetSoundPitchRatio(sound, pitch, node, msg.bone);
              // The fire effect needs a sound chosen by the ground, HasTiko, the debug switch and
              // real movement, so a creature standing still leaves no flames.
              if (fire && c.HasTiko() && FireFeetOn() && m->effectiveSpeed.GetNorm() > 0.1f) {
                const Vec3f at = m->GetBoneOrgPosInWorld(static_cast<int>(BoneIndex(msg)));
                CreatureGameServices_G::Get().PlayParticle("FX_ONFIRE", *node, &c, -1, true, &at);
              }
            }
          }
          c.FlushMessage(foot ? kMsgFoot : kMsgStep);
        }
        return 1;
      });
}

// For each footprint message, decides whether the foot leaves a mark and how strong it is, then
// lays the mark on the ground under the bone and plays a particle turned to the slope.
long Creatures_G::CheckFootPrintOnGround(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(
      Behavior_K(&Creatures_G::CheckFootPrintOnGround), code, rec, true,
      [](Creatures_G& c, long k, ABC_Behavior*) -> long {
        if (k == BS_STEP_WAIT) return c.Message(kMsgFootPrint);
        if (k != BS_STEP_DO) return Always(k);
        CreaturesMove_G* m = MoverOf(c);
        Node_K* node = c.GetNode().GetPtr();
        while (c.Message(kMsgFootPrint)) {
          const RegMessage_K& msg = c.GetMessage();
          if (msg.bone && msg.skel && m && node) {
            bool print = false;
            float alpha = 1.0f;
            const float since = m->footprintTime;
            // Prints fade out over 5 units of footprintTime: at 1.25 the strength is 0.75. At 0 or
            // from 5 on, this rule leaves none.
            if (since > 0.0f && since < 5.0f) {
              print = true;
              alpha = 1.0f - since / 5.0f;
            }
            // Ground with the value 1 in bits 28 and 29 prints at full strength and overrides a
            // fade worked out above.
            if (((static_cast<uint32_t>(m->groundFlags) >> 28) & 0x3) == 1) {
              print = true;
              alpha = 1.0f;
            }
            if (print) {
              Vec3f normal = m->GetGroundNormal();
              // A zero or NaN normal cannot be normalised, so straight up takes its place. The
              // projection below needs unit length.
              if (!(normal.GetNorm2() > 1e-12f)) normal = VEC3F_UP;
              normal.Normalize();
              const Vec3f bone = m->GetBoneOrgPosInWorld(static_cast<int>(BoneIndex(msg)));
              const Vec3f origin = node->GetWorldTranslation();
              // Moves the bone along the normal onto the plane through the creature's origin, then
              // lifts it by 0.01 off that surface. On level ground with the origin at height 2 and
              // the bone at 2.15, the print lies at 2.01.
              const Vec3f at = bone - normal * ((bone - origin) * normal) + normal * 0.01f;
              Vec3f facing;
              m->GetPersoHDir(facing);
              CreatureGameServices_G::Get().AddFootPrint(at, alpha, 0.016f, 4.0f, normal, facing);
              CreatureGameServices_G::Get().PlayParticleOriented("FX_Footprint", *node, &c, Quat(VEC3F_UP, normal),
                                                                 true, &at);
            }
          }
          // Flushed even when no print was made; otherwise the loop would not end.
          c.FlushMessage(kMsgFootPrint);
        }
        return 1;
      });
}

long Creatures_G::CheckStartMission(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::CheckStartMission), code, rec, true,
                         [](Creatures_G& c, long k, ABC_Behavior*) -> long {
                           if (k == BS_STEP_WAIT) return c.Message(kMsgStartMission);
                           if (k != BS_STEP_DO) return Always(k);
                           // Each queued message carries its own mission name, so they are taken
                           // one at a time. The name is used before the flush removes its message.
                           while (c.Message(kMsgStartMission)) {
                             CreatureObjectServices_G::Get().StartVolumeMissions(c.GetMessage().message.name);
                             c.FlushMessage(kMsgStartMission);
                           }
                           return 1;
                         });
}

long Creatures_G::ParticlesEfx(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::ParticlesEfx), code, rec, true,
                         [](Creatures_G& c, long k, ABC_Behavior*) -> long {
                           if (k == BS_STEP_WAIT) return c.Message(kMsgFlame);
                           if (k != BS_STEP_DO) return Always(k);
                           GameParticleMgr_G* fx = CreatureGameServices_G::Get().GetParticleMgr();
                           while (c.Message(kMsgFlame)) {
                             const RegMessage_K& msg = c.GetMessage();
                             // Without a bone the index is -1 and no skeleton is passed, so the
                             // effect is tied to the node alone. Messages without a node, or with
                             // no particle manager, are flushed unplayed.
                             if (fx && msg.node)
                               fx->PlayParticle(msg.message.name, msg.node, true, nullptr, BoneIndex(msg),
                                                msg.bone ? msg.skel : nullptr);
                             c.FlushMessage(kMsgFlame);
                           }
                           return 1;
                         });
}

long Creatures_G::ParticlesEfxPause(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::ParticlesEfxPause), code, rec, true,
                         [](Creatures_G& c, long k, ABC_Behavior*) -> long {
                           if (k == BS_STEP_WAIT) return c.Message(kMsgFlamePause);
                           if (k != BS_STEP_DO) return Always(k);
                           // One call clears all queued pause messages; no loop is needed because
                           // nothing is read from them.
                           c.FlushEveryMessage(kMsgFlamePause);
                           return 1;
                         });
}

long Creatures_G::ParticlesEfxReset(behavior_state_type code, ABC_Behavior* rec) {
  return MessageBehavior(Behavior_K(&Creatures_G::ParticlesEfxReset), code, rec, true,
                         [](Creatures_G& c, long k, ABC_Behavior*) -> long {
                           if (k == BS_STEP_WAIT) return c.Message(kMsgFlameReset);
                           if (k != BS_STEP_DO) return Always(k);
                           // As with the pause, all queued reset messages go in a single call.
                           c.FlushEveryMessage(kMsgFlameReset);
                           return 1;
                         });
}
