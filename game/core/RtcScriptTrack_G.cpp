// The cut-scene's track messages as script commands: a message at the very
// start of the timeline (0.001 s or less), or of a kind that exists only in
// queued form, is appended to the queue; the others run their command at once.
// Track data is outside input: a node slot outside the 32 is reported and the
// message dropped.
#include <cstdint>
#include <cstdio>

#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/World_K.h"
#include "game/core/RtcScriptAgent_G.h"

namespace {

// A message's parameter word, whole and cut into its two halves.
struct Words {
  uint32_t w1;
  long lo;
  long hi;
};

// The low half is unsigned (0 to 65535) and the high half signed (-32768 to 32767). 0xFFFF0003
// gives lo 3 and hi -1.
Words Split(const RegMessage_K& rec) {
  const uint32_t w1 = rec.message.param;
  return {w1, static_cast<long>(w1 & 0xFFFF), static_cast<long>(static_cast<int16_t>(w1 >> 16))};
}

// Omni lights marked as switched by cut-scenes (and not kept), and the bit
// they switch.
constexpr uint32_t kOmniRtcSwitched = 0x2000000;
constexpr uint32_t kOmniRtcKept = 0x4000000;
constexpr uint32_t kOmniOn = 0x100000;
constexpr long kOmniType = 16;

}  // namespace

// Sets or clears the "on" bit of the world's omni lights that a cut-scene has switched. Without a
// game or a world it does nothing.
void RtcScriptAgent_G::SwitchBackOmnis(bool on) {
  Game_K* game = GetGamePtr();
  World_K* world = game ? game->GetWorldPtr() : nullptr;
  if (!world) return;
  DynArray_K<Object_KHdl> omnis;
  world->GetObjectByType(omnis, kOmniType);
  for (long i = 0; i < omnis.GetSize(); ++i) {
    Object_K* o = omnis[i].GetPtr();
    // Both marks are masked out and compared with the switched one alone: a light with neither
    // mark is passed over, and so is one with both (0x6000000).
    if (!o || (o->GetFlags() & (kOmniRtcSwitched | kOmniRtcKept)) != kOmniRtcSwitched) continue;
    if (on)
      o->EnableFlags(kOmniOn);
    else
      o->DisableFlags(kOmniOn);
  }
}

// The node of slot i; false (reported) for a slot outside the 32.
static bool SlotNode(RtcScriptAgent_G* agent, long i, Node_KHdl& out) {
  // Track data picks the slot, so the range is tested before GetSlot. Callers drop the message on
  // false and leave the node unused.
  if (i < 0 || i >= RtcScriptAgent_G::kNbSlots) {
    ConsoleSink_K::PrintErrorString(0x800000, "?>RtcScriptAgent_G: track message names node slot %ld (0..31)\n", i);
    return false;
  }
  // Only the number is checked, not whether the slot holds a node.
  out = agent->GetSlot(i);
  return true;
}

// Turns one track message into a script command chosen by its id. The id also decides how the
// parameter is read: whole as w1, or as lo and hi, often a slot with a second slot or a number.
// Some ids go through nowOrQueued, others are queued whatever their time, and a few act directly
// on the agent or the sound manager.
void RtcScriptAgent_G::GlobalTrackMessage(RegMessage_K& rec, bool skipping) {
  const Words w = Split(rec);
  const int32_t id = rec.message.id;
  const Name_K& name = rec.message.name;
  const bool queue = rec.time <= kQueuedUpTo;
  // "now or queued": appended at the start, else run at once with a record on
  // the stack of kind `nowKind`.
  const auto nowOrQueued = [&](int32_t kind, const Node_KHdl& first, const Node_KHdl& second, float value,
                               int32_t number, int32_t nowKind) {
    if (queue) {
      PushCommand(kind, first, second, nullptr, value, number);
      return;
    }
    // The real kind goes along as the last argument, because the record often says only
    // RTC_CMD_IMMEDIATE. Message 128 later in the timeline runs as RTC_CMD_HIDE_NODE with such a
    // record.
    RtcScriptCmd_K cmd = MakeRtcScriptCmd(nowKind, first, second, nullptr, value, number);
    RunRtcScriptCommand(cmd, this, skipping, kind);
  };
  // Both start as empty handles, and cases that need no node pass them on as they are.
  Node_KHdl a, b;
  switch (id) {
    case 25: {
      // Run at once even at the start of the timeline. The speaker is the node the message sits
      // on, while 154 looks its speaker up by name.
      RtcScriptCmd_K cmd = MakeRtcScriptCmd(RTC_CMD_IMMEDIATE, rec.node ? rec.node->GetNodeHdl() : Node_KHdl(),
                                            Node_KHdl(), nullptr, rec.message.value, static_cast<int32_t>(w.w1));
      RunRtcScriptCommand(cmd, this, skipping, RTC_CMD_PLAY_DIALOG);
      break;
    }
    case 27:
      if (gCore->SoundMgr) {
        // "TT ", an int of at most 11 characters and the end mark take 15 bytes, so the buffer is
        // never cut short.
        char stream[32];
        std::snprintf(stream, sizeof stream, "TT %d", static_cast<int>(w.w1));
        gCore->SoundMgr->LoadStreamSound(stream);
      }
      break;
    case 126:
      // Other messages read their slots when they arrive, so a change made here must come before
      // the ones meant to see the new node.
      SetSlot(static_cast<long>(w.w1), RetrieveNodeRtcNode(name, true));
      break;
    case 127:
      if (!SlotNode(this, w.lo, a)) break;
      // The camera as target is given by its name instead of a second node, so the high half is
      // neither read nor checked.
      if (name == Name_K("CAMERA")) {
        PushCommand(RTC_CMD_ORIENT_NODES, a, Node_KHdl(), "CAMERA", 0.0f, -1);
      } else if (SlotNode(this, w.hi, b)) {
        PushCommand(RTC_CMD_ORIENT_NODES, a, b, nullptr, 0.0f, -1);
      }
      break;
    case 128:
    case 129: {
      a = RetrieveNodeRtcNode(name, true);
      const int32_t kind = id == 128 ? RTC_CMD_HIDE_NODE : RTC_CMD_UNHIDE_NODE;
      // A hide that would run at once is dropped when its node is not found. A queued hide, and
      // either form of unhide, goes on even with an empty handle.
      if (!queue && id == 128 && !a.GetPtr()) break;
      nowOrQueued(kind, a, Node_KHdl(), 0.0f, -1, RTC_CMD_IMMEDIATE);
      break;
    }
    case 130:
      nowOrQueued(w.w1 == 1 ? RTC_CMD_ADD_STRIP : RTC_CMD_REMOVE_STRIP, a, b, 0.0f, -1, RTC_CMD_IMMEDIATE);
      break;
    case 131:
      if (!SlotNode(this, w.lo, a)) break;
      nowOrQueued(RTC_CMD_CAMERA_GAME, a, b, name == Name_K("PURSUIT") ? 3.0f : static_cast<float>(w.lo), -1,
                  RTC_CMD_IMMEDIATE);
      break;
    case 132:
    case 133:
    case 136:
    case 137: {
      // The test stops at the first bad slot, so a message with two bad ones is reported once.
      if (!SlotNode(this, w.lo, a) || !SlotNode(this, w.hi, b)) break;
      const int32_t kind = id == 132 ? RTC_CMD_CAMERA_CHASE
                           : id == 133 ? RTC_CMD_CAMERA_TRAVELLING
                           : id == 136 ? RTC_CMD_CAMERA_FOCUS
                                       : RTC_CMD_CAMERA_DIALOG;
      // Any name but NEAR and FAR gives mode 1, an unknown one included.
      const float mode = name == Name_K("NEAR") ? 0.0f : name == Name_K("FAR") ? 2.0f : 1.0f;
      PushCommand(kind, a, b, nullptr, mode, -1);
      break;
    }
    case 134:
    case 135:
      if (!SlotNode(this, w.lo, a) || !SlotNode(this, w.hi, b)) break;
      // The message's value counts for 135 only; 134 passes 0.
      PushCommand(id == 134 ? RTC_CMD_CAMERA_FORCED : RTC_CMD_CAMERA_FORCE_TRAV, a, b, nullptr,
                  id == 134 ? 0.0f : rec.message.value, -1);
      break;
    case 138: PushCommand(RTC_CMD_CAMERA_CUT, a, b, nullptr, 0.0f, -1); break;
    case 139: PushCommand(RTC_CMD_CAMERA_SMOOTH, a, b, nullptr, 0.0f, -1); break;
    case 140:
    case 153:
      if (!SlotNode(this, w.lo, a)) break;
      // The high half is a signed number handed over as the command's value: 0x00070002 means slot
      // 2 and value 7.
      PushCommand(id == 140 ? RTC_CMD_PLAY_ANIM : RTC_CMD_WAIT_ANIM, a, b, nullptr, static_cast<float>(w.hi), -1);
      break;
    case 141:
      a = RetrieveNodeRtcNode(name, true);
      if (!a.GetPtr() || !SlotNode(this, w.lo, b)) break;
      // The walker is found by name and the target by slot. The high half is in hundredths:
      // 0x00960004 is slot 4 and 150 / 100 = 1.5.
      PushCommand(RTC_CMD_GOTO, a, b, nullptr, static_cast<float>(w.hi) / 100.0f, -1);
      break;
    case 142: PushCommand(RTC_CMD_SKIP, a, b, nullptr, 0.0f, -1); break;
    case 143: nowOrQueued(RTC_CMD_CLEAR_TEXT, a, b, 0.0f, -1, RTC_CMD_CLEAR_TEXT); break;
    case 144: PushCommand(RTC_CMD_START_COUNT_DOWN, a, b, nullptr, static_cast<float>(w.w1), -1); break;
    case 145: nowOrQueued(RTC_CMD_SET_DOF, a, b, rec.message.value, -1, RTC_CMD_SET_DOF); break;
    case 146: PushCommand(RTC_CMD_END, a, b, nullptr, 0.0f, -1); break;
    // Set on the agent directly, with no command queued even at the start of the timeline. The
    // hold of message 164 works the same way.
    case 147: SetSkippable(false); break;
    case 148: {
      // Codes 1 to 4 pass 0 and codes from 5 up pass 1. Code 4 issues two fades, and the order of
      // the tests matters for it: to black first, then back from black. Codes without a test, such
      // as 3 and 7, do nothing.
      const float between = w.w1 < 5 ? 0.0f : 1.0f;
      if (w.w1 == 6) nowOrQueued(RTC_CMD_FADE_TO_WHITE, a, b, between, -1, RTC_CMD_IMMEDIATE);
      if (w.w1 == 5) nowOrQueued(RTC_CMD_FADE_FROM_WHITE, a, b, between, -1, RTC_CMD_IMMEDIATE);
      if (w.w1 == 2 || w.w1 == 4 || w.w1 == 9) nowOrQueued(RTC_CMD_FADE_TO_BLACK, a, b, between, -1, RTC_CMD_IMMEDIATE);
      if (w.w1 == 1 || w.w1 == 4 || w.w1 == 8)
        nowOrQueued(RTC_CMD_FADE_FROM_BLACK, a, b, between, -1, RTC_CMD_IMMEDIATE);
      break;
    }
    // The parameter is in thousandths: 2500 waits 2.5.
    case 149: PushCommand(RTC_CMD_WAIT, a, b, nullptr, static_cast<float>(w.w1) / 1000.0f, -1); break;
    case 150:
      // The low half is a time in thousandths, so at most 65.535, and the high half a signed
      // number. 0x000C0BB8 gives 3.0 and 12.
      PushCommand(RTC_CMD_SET_TEXT, a, b, nullptr, static_cast<float>(w.w1 & 0xFFFF) / 1000.0f,
                  static_cast<int32_t>(w.hi));
      break;
    case 154:
      a = RetrieveNodeRtcNode(name, false);
      if (!a.GetPtr()) break;
      nowOrQueued(RTC_CMD_PLAY_DIALOG, a, b, rec.message.value, static_cast<int32_t>(w.w1), RTC_CMD_IMMEDIATE);
      break;
    case 155:
    case 156: {
      a = RetrieveNodeRtcNode(name, true);
      // The whole word is the slot here, not its low half: 0x00010002 is refused as 65538, where
      // message 157 would read slot 2.
      if (!a.GetPtr() || !SlotNode(this, static_cast<long>(w.w1), b)) break;
      const int32_t kind = id == 155 ? RTC_CMD_POS_PERSO : RTC_CMD_POS_VEHICULE;
      nowOrQueued(kind, a, b, 0.0f, -1, kind);
      break;
    }
    case 157:
      if (SlotNode(this, w.lo, a)) PushCommand(RTC_CMD_WAIT_GOTO, a, b, nullptr, 0.0f, -1);
      break;
    case 158:
      if (SlotNode(this, w.lo, a)) PushCommand(RTC_CMD_START_KEY_FRAME, a, b, nullptr, 0.0f, -1);
      break;
    case 159: PushCommand(RTC_CMD_START_RTC_FX, a, b, nullptr, rec.message.value, static_cast<int32_t>(w.lo)); break;
    case 160: PushCommand(RTC_CMD_CHANGE_SMOOTH_ANIM, a, b, nullptr, rec.message.value, -1); break;
    case 161: PushCommand(RTC_CMD_PLAY_SOUND, a, b, nullptr, rec.message.value, -1); break;
    case 163: nowOrQueued(RTC_CMD_UNHIDE_ALL_CREATURES, a, b, 0.0f, -1, RTC_CMD_UNHIDE_ALL_CREATURES); break;
    case 164: SetHold(true); break;
    case 201:
    case 202: SwitchBackOmnis(id == 202); break;
    default: break;
  }
}

// Deals with the messages that drive a particle effect on the node and hands ids it does not list
// to GlobalTrackMessage. Ids listed with a bare break end here.
void RtcScriptAgent_G::NodeMessage(RegMessage_K& rec, bool skipping) {
  switch (rec.message.id) {
    case MSG_PARTICLES:
    case 31:
    case 32: {
      ParticlesAgent_K* fx = GetParticles(rec);
      if (fx) {
        // The bone index is -1 when the message has no skeleton or no bone.
        const long bone = rec.skel && rec.bone ? rec.skel->GetNodeIndex(rec.bone) : -1;
        if (rec.message.id == 31) {
          // The two flag bits exclude each other: 31 sets 0x40000 and pauses, the other two
          // messages set 0x20000 and follow the node. Changing one bit without the other breaks
          // that pairing.
          fx->classFlags = (fx->classFlags & ~0x20000u) | 0x40000u;
          fx->Pause();
        } else {
          fx->classFlags = (fx->classFlags | 0x20000u) & ~0x40000u;
          // Attached to its node before it is started, so that Replay or Reset works on an effect
          // already told what to follow.
          fx->Follow(rec.node, rec.skel, bone);
          if (rec.message.id == MSG_PARTICLES)
            fx->Replay();
          else
            fx->Reset();
        }
      }
      // Done even when no effect was found; 31 and 32 are not flushed.
      if (rec.message.id == MSG_PARTICLES) FlushMessage(MSG_PARTICLES);
      break;
    }
    case 203:
      break;
    // The semaphore mission's messages: that mission is not in the game
    // yet, so it is never active and they do nothing.
    case 218:
    case 219:
    case 222:
    case 223:
      break;
    default:
      GlobalTrackMessage(rec, skipping);
      break;
  }
}
