/*
 * Plays animations on a node's skeleton through a fixed set of slots, each with its own time,
 * transition and track cursors. SetNode finds the skeleton, SetAnim loads a slot, and Update
 * advances the occupied slots. From there a slot goes through UpdateSlot (transition, looping,
 * end), ProcessRange (repeat sections) and Evaluate, which poses the skeleton and hands the
 * messages it crosses to Dispatch. The slots share the skeleton, the modifiers and the animation
 * manager's message list. Bind the node before requesting animations: without a skeleton, times
 * advance but nothing is posed and no message goes out.
 */
#include "engine/animation/PlayAnim_K.h"

#include <cmath>

#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/DynamicAnim2_K.h"
#include "engine/animation/SequenceAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/platform/Sound_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Material_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"

namespace {

// The player's update group.
constexpr ActivableGroup_K kPlayerGroup = static_cast<ActivableGroup_K>(5);
// The object flag that tells a node's object its pose changed.
constexpr long kPoseChanged = 0x40;
// The bone flags that messages set and clear.
constexpr uint32_t kMessageBoneFlag = 0x80;
// Same value as kPoseChanged but a different set of flags: this one is for bones, the other for
// the node's object.
constexpr uint32_t kDynamicBoneFlag = 0x40;
// Passed to StopSound for sounds flagged SF_FADE_ON_STOP; other sounds pass -1.
constexpr float kStopFade = 1.0f;
// Passes of the repeat-section scan over one stretch; data whose sections
// keep jumping back beyond this is cut off, so a bad record never hangs a
// frame.
constexpr int kRepeatPasses = 64;

// The repeat-section scan's records, shared by all players.
RegMessage_K gRepeatScan[PlayAnim_K::kRepeatScan];

// The frame of the last report of a repeat scan cut off.
bool gScanReported = false;
uint32_t gScanFrame = 0;

// Reports at most once per frame for all players together. gScanReported is needed beside the
// frame number so that a first report in frame 0 is not taken for a repeat.
void ReportScanCut(const Animation_K* a) {
  if (gScanReported && gScanFrame == gCore->FrameCount) return;
  gScanReported = true;
  gScanFrame = gCore->FrameCount;
  ConsoleSink_K::PrintErrorString(0,
                              "PlayAnim_K: the repeat sections of animation 0x%08X keep jumping back; the stretch is "
                              "cut off",
                              a ? a->GetName().id : 0u);
}

// The request that leaves a slot idle.
SeqAnim_K StopRequest(bool blend) {
  SeqAnim_K r;
  r.blend = blend ? 1 : 0;
  return r;
}

}  // namespace

// Null for a null handle, without a class manager, or when the handle's object is of another type,
// hence the tests where it is used.
Skel_K* Skel_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Skel_K*>(gCore->ClassMgr->GetPtr(*this));
}

PlayAnim_K* PlayAnim_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<PlayAnim_K*>(gCore->ClassMgr->GetPtr(*this));
}

// Must run whenever a slot's time goes back or its tracks change, because a cursor left ahead of
// the new time would not find its interval again.
void MixAnim_K::ResetCursors() {
  for (long i = 0; i < nodeCursors.GetSize(); ++i) nodeCursors[i] = AnimationNodeKeyId_K{};
  for (long i = 0; i < mtlCursors.GetSize(); ++i) mtlCursors[i] = AnimationMaterialKeyId_K{};
  for (long i = 0; i < meshCursors.GetSize(); ++i) meshCursors[i] = AnimationMeshKeyId_K{};
  for (long i = 0; i < morphCursors.GetSize(); ++i) morphCursors[i] = AnimationMorphKeyId_K{};
}

BaseObject_K* PlayAnim_K::NewObject() { return NewObjectOf<PlayAnim_K>(); }

PlayAnim_K::PlayAnim_K() = default;

PlayAnim_K::~PlayAnim_K() { modifiers_.Flush(); }

void PlayAnim_K::Init() {
  Manipulator_K::Init();
  accumulator_ = 0.0f;
  // With a period of 0, Update no longer gathers time and runs on each call.
  period_ = 0.0f;
  SetGroup(kPlayerGroup);
  Reset();
}

// Clears the slots without going through EndPlayAnim, so the animations dropped here send no
// cut-short messages.
void PlayAnim_K::Reset() {
  for (long i = 0; i < kNbSlots; ++i) {
    MixAnim_K& s = slots_[i];
    s.animation.SetNull();
    s.time = 0.0f;
    s.speed = 1.0f;
    s.blendDuration = 0.1f;
    s.blendTime = 0.0f;
    s.blendSpeed = 1.0f;
    // Slots above 0 are overlays, which Evaluate always samples in full. RESET_STATE makes the
    // slot's next animation start without a transition and without ending a predecessor.
    s.flags = i == 0 ? MixAnim_K::RESET_STATE : MixAnim_K::RESET_STATE | MixAnim_K::OVERLAY;
  }
  if (Skel_K* skel = skel_.GetPtr()) skel->Reset();
  if (DynamicAnim2_K* d = Dynamic()) d->Reset();
}

DynamicAnim2_K* PlayAnim_K::Dynamic() const {
  return dynamic_.IsNull() || !gCore->ClassMgr ? nullptr
                                               : dynamic_cast<DynamicAnim2_K*>(gCore->ClassMgr->GetPtr(dynamic_));
}

// Null without an animation manager; Evaluate then gives its tracks no reference pose.
const BindPoseList_K* PlayAnim_K::BindPose(const Skel_K* skel) const {
  return gCore->AnimationMgr ? gCore->AnimationMgr->GetOriginalNode(skel->GetSkelId()) : nullptr;
}

bool PlayAnim_K::MarkHandles() {
  if (!Manipulator_K::MarkHandles()) return false;
  if (DynamicAnim2_K* d = Dynamic()) d->MarkHandles();
  if (SequenceAnim_K* s = sequence_.GetPtr()) s->MarkHandles();
  return true;
}

void PlayAnim_K::ActionOnActivate() {
  Manipulator_K::ActionOnActivate();
  if (DynamicAnim2_K* d = Dynamic()) d->Activate();
}

void PlayAnim_K::ActionOnDeactivate() {
  Manipulator_K::ActionOnDeactivate();
  if (DynamicAnim2_K* d = Dynamic()) d->Deactivate();
}

// Forces act only through the dynamic companion; false tells the caller that this player has none.
bool PlayAnim_K::AddConicForce(const Vec3f& origin, const Vec3f& direction, float power, float innerCos,
                               float outerCos, float nearDist, float farDist) {
  DynamicAnim2_K* d = Dynamic();
  if (!d) return false;
  return d->AddConicForce(origin, direction, power, innerCos, outerCos, nearDist, farDist);
}

bool PlayAnim_K::AddSphericForce(const Sphere_K& sphere, float power, float unused) {
  DynamicAnim2_K* d = Dynamic();
  if (!d) return false;
  return d->AddSphericForce(sphere, power, unused);
}

bool PlayAnim_K::SetVColGroundNormal(const Vec3f& normal) {
  DynamicAnim2_K* d = Dynamic();
  if (!d) return false;
  d->SetVColGroundNormal(normal);
  return true;
}

// ---------------------------------------------------------------------------
// Binding.

bool PlayAnim_K::SetNode(const Node_KHdl& node) {
  node_ = node;
  Node_K* n = node_.GetPtr();
  if (!n) {
    node_.SetNull();
    skel_.SetNull();
    return false;
  }
  Skel_K* found = nullptr;
  if (Object_K* object = n->GetObject()) {
    if (object->GetType() == OBJ_TYPE_SKIN) {
      found = dynamic_cast<Skel_K*>(n->GetObjectDatas());
    } else if (object->GetType() == OBJ_TYPE_LOD) {
      auto* lod = dynamic_cast<Lod_K*>(object);
      auto* datas = dynamic_cast<LodData_K*>(n->GetObjectDatas());
      if (lod && datas && lod->GetLevels().GetSize() > 0 && datas->GetLevels().GetSize() > 0) {
        Object_K* level = lod->GetLevels()[0].GetPtr();
        if (level && level->GetType() == OBJ_TYPE_SKIN)
          found = dynamic_cast<Skel_K*>(datas->GetLevels()[0].GetPtr());
      }
    }
  }
  // Binding the same skeleton again skips this block, so a repeated SetNode does not reset the
  // pose of a running animation.
  if (found && found != skel_.GetPtr()) {
    skel_ = Skel_KHdl(found->GetHandle());
    found->Reset();
    // The companion is created only once a skeleton with dynamic bones turns up. After that it is
    // kept and handed each newly bound skeleton, dynamic or not.
    if (!Dynamic() && DynamicAnim2_K::IsSkelDynamic(found) && gCore->ClassMgr)
      dynamic_ = gCore->ClassMgr->NewObject(Name_K("DynamicAnim2_K"), GetName());
    if (DynamicAnim2_K* d = Dynamic()) {
      d->SetSkel(found);
      d->SetNode(n);
    }
  }
  return skel_.IsValid();
}

// ---------------------------------------------------------------------------
// Requests.

void PlayAnim_K::SetAnim(const Animation_KHdl& animation, long slot, bool blend, float start) {
  SeqAnim_K r;
  r.animation = animation;
  r.startTime = start;
  r.blend = blend ? 1 : 0;
  SetAnim(r, slot);
}

// Replaces what the slot plays. The old animation must be ended first, while the slot still holds
// its handle and time; the flags are then settled, the first pose or the transition prepared, and
// the cursors sized for the new tracks.
void PlayAnim_K::SetAnim(const SeqAnim_K& r, long slot) {
  if (!ValidSlot(slot)) return;
  MixAnim_K& s = slots_[slot];
  // STARTED still set means that no update has run since the last request, and RESET_STATE that
  // nothing has played since the reset; in both cases there is nothing to end.
  if (!(s.flags & (MixAnim_K::STARTED | MixAnim_K::RESET_STATE))) EndPlayAnim(slot);
  s.flags |= MixAnim_K::STARTED;
  if (r.blend) s.flags |= MixAnim_K::IN_BLEND;
  // The repeat state is dropped in all slots, not just the requested one, and so is the mark left
  // by SetCurTime.
  for (MixAnim_K& other : slots_)
    other.flags &= ~(MixAnim_K::IN_REPEAT | MixAnim_K::REPEAT_LOADED | MixAnim_K::TIME_DRIVEN);

  Animation_K* a = r.animation.GetPtr();
  // A request without an animation idles the slot. The bones keep the pose they last had.
  if (!a) {
    s.animation.SetNull();
    return;
  }
  if (a->GetFlags() & Animation_K::AF_NO_TRANSITION) s.flags &= ~MixAnim_K::IN_BLEND;
  if (r.playOnce)
    s.flags |= MixAnim_K::PLAY_ONCE;
  else
    s.flags &= ~MixAnim_K::PLAY_ONCE;
  // The first animation after a reset has no earlier pose to blend from, so it drops the
  // transition even when one was asked for.
  if (s.flags & MixAnim_K::RESET_STATE) s.flags &= ~(MixAnim_K::IN_BLEND | MixAnim_K::RESET_STATE);

  s.blendDuration = r.blendTime * a->GetBlendFactor();
  Skel_K* skel = skel_.GetPtr();
  if (s.flags & MixAnim_K::IN_BLEND) {
    // The transition aims at the pose the animation will have when the transition ends, wrapped
    // once past the end: start 0.9 plus 0.2 in an animation of 1.0 s aims at 0.1.
    float target = r.startTime + s.blendDuration;
    if (target > a->GetDuration()) target -= a->GetDuration();
    s.blendEnd = s.blendDuration;
    if (skel)
      a->BuildSmooth(target, s.blendDuration, BindPose(skel), skel->GetBones(), modifiers_, s.blendTracks,
                     s.blendKeys);
  } else if (skel) {
    // Without a transition the pose at the start time is applied at once, so the skeleton is right
    // before the next Update.
    a->GetNodeCct(Vec3f(0.0f, r.startTime, a->GetDuration()), BindPose(skel), skel->GetBones(), modifiers_);
    PoseChanged(skel);
  }

  s.animation = r.animation;
  s.time = r.startTime;
  s.blendTime = 0.0f;
  s.speed = r.speed;
  s.blendSpeed = r.blendSpeed;
  // A start at or past the end, or a zero duration, leaves only the pose set above and an idle
  // slot. The negated test also catches a NaN start time.
  if (a->GetDuration() == 0.0f || !(r.startTime < a->GetDuration())) s.animation.SetNull();

  // One cursor per track: Evaluate walks tracks and cursors by the same index and stops at the
  // shorter of the two.
  s.nodeCursors.SetSize(a->GetNodeTracks().GetSize(), false);
  s.mtlCursors.SetSize(a->GetMtlTracks().GetSize(), false);
  s.meshCursors.SetSize(a->GetMeshTracks().GetSize(), false);
  s.morphCursors.SetSize(a->GetMorphTracks().GetSize(), false);
  s.ResetCursors();
}

// During a transition this is the time since the transition began, counted from 0, not a time
// within the animation.
float PlayAnim_K::GetCurTime(long slot) const {
  if (!ValidSlot(slot)) return 0.0f;
  const MixAnim_K& s = slots_[slot];
  return (s.flags & MixAnim_K::IN_BLEND) ? s.blendTime : s.time;
}

void PlayAnim_K::SetCurTime(float t) {
  for (MixAnim_K& s : slots_) {
    // The key searches only move forward: a time set back searches again
    // from the first keys.
    if (t < s.time) s.ResetCursors();
    s.time = t;
    s.flags &= ~(MixAnim_K::IN_REPEAT | MixAnim_K::REPEAT_LOADED);
    // Keeps ProcessRange from following repeat sections, which could move the time away from the
    // one set here. It lasts until the next request on a valid slot, or a reset.
    s.flags |= MixAnim_K::TIME_DRIVEN;
  }
}

void PlayAnim_K::PoseChanged(Skel_K* skel) {
  // The hierarchy update starts at the root's first son; the node is told of the change even when
  // there are no bones to update.
  if (BoneNode_K* root = skel->GetRoot())
    if (BoneNode_K* first = root->GetHeadSon()) skel->Update(first, true);
  if (Node_K* n = node_.GetPtr()) n->Changed(kPoseChanged);
}

// ---------------------------------------------------------------------------
// The frame.

void PlayAnim_K::Update(float dt) {
  // Time gathers until a period is full and is then spent as one step, with no remainder kept.
  // With a period of 0.05 and calls of 0.02, the third call steps by 0.06.
  accumulator_ += dt;
  if (accumulator_ < period_) return;
  const float step = accumulator_;
  accumulator_ = 0.0f;
  bool updated = false;
  for (long i = 0; i < kNbSlots; ++i) {
    if (!slots_[i].animation.IsValid()) continue;
    UpdateSlot(i, step);
    updated = true;
  }
  if (!updated) return;
  // Done once after all slots have written their bones, so the hierarchy is updated from the
  // combined pose.
  if (Skel_K* skel = skel_.GetPtr()) PoseChanged(skel);
}

// Advances one slot by one step. A running transition uses up the step; otherwise the time moves
// on, and passing the end either wraps it, hands over to the sequence or stops the slot.
void PlayAnim_K::UpdateSlot(long slot, float step) {
  MixAnim_K& s = slots_[slot];
  Animation_K* a = s.animation.GetPtr();
  if (!a) return;
  const float prev = s.time;
  // From now on the animation counts as played, so a new request will end it through EndPlayAnim.
  s.flags &= ~MixAnim_K::STARTED;

  if (s.flags & MixAnim_K::IN_BLEND) {
    float b = s.blendTime + step * s.blendSpeed;
    // The pose stops exactly at the transition's end while the time keeps the excess. With an end
    // of 0.1, a blendTime of 0.09 and a step of 0.03 at speed 1, the pose is taken at 0.1 and the
    // animation resumes at its start time plus 0.12.
    if (b > s.blendEnd) {
      s.flags &= ~MixAnim_K::IN_BLEND;
      b = s.blendEnd;
    }
    if (Skel_K* skel = skel_.GetPtr())
      Animation_K::GetExtNodeCct(Vec3f(s.blendTime, b, s.blendEnd), BindPose(skel), skel->GetBones(), modifiers_,
                                 s.blendTracks, s.blendKeys);
    if (s.flags & MixAnim_K::IN_BLEND) {
      s.blendTime += step * s.blendSpeed;
      return;
    }
    // The animation goes on from its start time plus the whole transition,
    // the step's remainder included.
    s.time += s.blendTime + step * s.blendSpeed;
  } else {
    s.time += step * s.speed;
  }

  const float d = a->GetDuration();
  if (d == 0.0f) return;
  // Inside a repeat section the end is not handled here: ProcessRange holds the time at d and
  // jumps back to the section's start.
  if (s.time > d && !(s.flags & MixAnim_K::IN_REPEAT)) {
    if ((a->GetFlags() & Animation_K::AF_LOOP) && !(s.flags & MixAnim_K::PLAY_ONCE)) {
      // Takes off whole turns at once so that a long step does not loop many times below: with d =
      // 1, a time of 3.5 becomes 1.5 here and 0.5 after the loop. A time of exactly d is not
      // wrapped.
      if (s.time > 2.0f * d) s.time -= d * std::floor(s.time / d - 1.0f);
      while (s.time > d) s.time -= d;
      s.ResetCursors();
      if (SequenceAnim_K* q = sequence_.GetPtr()) q->WarnNext(slot);
      // After the wrap prev can lie beyond the new time; d goes along so that the stretch can be
      // read as running over the end.
      ProcessRange(slot, prev, d);
    } else {
      s.time = d;
      // The last stretch is evaluated before the sequence moves on, so the final pose and its
      // messages belong to this animation.
      ProcessRange(slot, prev, d);
      if (SequenceAnim_K* q = sequence_.GetPtr()) {
        q->WarnNext(slot);
        // True leaves the slot as the sequence has set it; stopping it below would undo that.
        if (q->Next(slot)) return;
      }
      SetAnim(StopRequest(false), slot);
    }
    return;
  }
  ProcessRange(slot, prev, d);
}

// Evaluates the stretch from the given time to s.time, cutting it at repeat sections. Each pass
// scans for start and end messages; an end evaluates up to itself and may move the time back, so
// the scan runs again until a pass changes nothing. What is left is evaluated last.
void PlayAnim_K::ProcessRange(long slot, float from, float d) {
  MixAnim_K& s = slots_[slot];
  Animation_K* a = s.animation.GetPtr();
  if (!a) return;
  if (!(s.flags & MixAnim_K::TIME_DRIVEN)) {
    for (int pass = 0;; ++pass) {
      if (pass == kRepeatPasses) {
        ReportScanCut(a);
        break;
      }
      if (s.time > d) s.time = d;
      long count = 0;
      a->GetMessageFromNode(kRepeatNode, from, s.time, d, gRepeatScan, count, kRepeatScan);
      bool changed = false;
      for (long i = 0; i < count; ++i) {
        const RegMessage_K& m = gRepeatScan[i];
        // The start is noted once: with IN_REPEAT set, the same message found again by the next
        // pass changes nothing, which lets the scan come to rest.
        if (m.message.id == MSG_REPEAT_START && !(s.flags & MixAnim_K::IN_REPEAT)) {
          s.repeatStart = m.time;
          s.flags |= MixAnim_K::IN_REPEAT;
          if (from > m.time) from = 0.0f;
          changed = true;
        } else if (m.message.id == MSG_REPEAT_END && (s.flags & MixAnim_K::IN_REPEAT)) {
          if (s.flags & MixAnim_K::REPEAT_LOADED) {
            // The count holds the jumps still due. A parameter of 2 is loaded at the first end,
            // which jumps back; the second end lowers it to 1 and jumps again; the third reaches 0
            // and plays on, so the section runs three times.
            if (--s.repeatCount == 0) {
              s.flags &= ~(MixAnim_K::IN_REPEAT | MixAnim_K::REPEAT_LOADED);
              Evaluate(slot, from, m.time, d);
              from = m.time;
            }
          } else if (m.message.param == 0) {
            // A count of 0 plays the section once: it ends here.
            s.flags &= ~MixAnim_K::IN_REPEAT;
            Evaluate(slot, from, m.time, d);
            from = m.time;
          } else {
            s.repeatCount = static_cast<uint16_t>(m.message.param);
            s.flags |= MixAnim_K::REPEAT_LOADED;
          }
          changed = true;
          if (s.flags & MixAnim_K::REPEAT_LOADED) {
            // The time beyond the section's end is carried into the next round: with a start at
            // 0.4, an end at 1.0 and a time of 1.1, the slot goes on at 0.5. If the time has
            // already wrapped below the end message, the part up to d is carried instead.
            const float over = s.time >= m.time ? s.time - m.time : d - m.time;
            s.time = m.time;
            Evaluate(slot, from, m.time, d);
            from = s.repeatStart;
            s.time = s.repeatStart + over;
            // The time has just gone back to the section's start, which the forward-only cursors
            // could not follow.
            s.ResetCursors();
          }
        }
      }
      if (!changed) break;
    }
  }
  Evaluate(slot, from, s.time, d);
}

// ---------------------------------------------------------------------------
// Evaluation and messages.

void PlayAnim_K::Evaluate(long slot, float from, float to, float d) {
  MixAnim_K& s = slots_[slot];
  Animation_K* a = s.animation.GetPtr();
  Skel_K* skel = skel_.GetPtr();
  if (!a || !skel) return;
  const bool full = (s.flags & (MixAnim_K::OVERLAY | MixAnim_K::EVAL_FULL_ONCE)) != 0;
  // EndPlayAnim sets this on slot 0 when slot 1 or 2 ends. It is cleared only past the checks
  // above, so it waits for an evaluation that really happens.
  s.flags &= ~MixAnim_K::EVAL_FULL_ONCE;

  AnimationManager_K* mgr = gCore->AnimationMgr;
  RegMessage_K* out = mgr ? mgr->GetRegMessage() : nullptr;
  int32_t* nb = mgr ? mgr->GetRegMessageNb() : nullptr;
  const BindPoseList_K* bind = BindPose(skel);
  const Vec3f times(from, to, d);

  const Animation_K::NodeTracks& tracks = a->GetNodeTracks();
  const long nbModifiers = modifiers_.GetSize();
  long modifiersFound = 0;
  for (long i = 0; i < tracks.GetSize() && i < s.nodeCursors.GetSize(); ++i) {
    const AnimationConcatNode_K& track = tracks[i];
    BoneNode_K* bone = skel->GetBoneNode(track.nodeId);
    if (!bone) continue;
    AnimationCctNodeFrame_K frame;
    // Once as many tracks have matched as there are modifiers, the remaining tracks skip the
    // search.
    if (modifiersFound < nbModifiers)
      for (long m = 0; m < nbModifiers; ++m)
        if (modifiers_[m].nodeId == track.nodeId) {
          frame.modifier = &modifiers_[m];
          ++modifiersFound;
          break;
        }
    frame.hints = &s.nodeCursors[i];
    frame.pNode = bone;
    // The track writes straight into the bone, so a slot evaluated later works on what earlier
    // slots left there.
    frame.out = &bone->GetTRS();
    frame.reference =
        bind && track.nodeId >= 0 && track.nodeId < bind->GetSize() ? (*bind)[track.nodeId] : nullptr;
    frame.messages = out;
    frame.track = &track;
    frame.data = &a->GetNodeData();
    long count = nb ? *nb : 0;
    // The message list is shared and appended to; only the entries from here on belong to this
    // track.
    const long before = count;
    if (full)
      AnimationNode_K::GetCct(times, frame, count);
    else
      AnimationNode_K::UpdateCct(times, frame, count);
    // Stored before dispatching: if a message's receiver sets off another evaluation, that one
    // appends behind these entries instead of over them.
    if (nb) *nb = static_cast<int32_t>(count);
    for (long k = before; k < count; ++k) Dispatch(out[k], k, bone, false);
  }

  // Material, mesh and morph tracks are sampled at the end time alone; only the node tracks above
  // get the whole stretch.
  const Animation_K::MtlTracks& mtls = a->GetMtlTracks();
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& materials = skel->GetMaterials();
  for (long i = 0; i < mtls.GetSize() && i < s.mtlCursors.GetSize(); ++i) {
    const long id = mtls[i].materialId;
    // The skeleton may have fewer materials than the animation names; such tracks are skipped.
    if (id < 0 || id >= materials.GetSize()) continue;
    if (Material_K* m = Material_KHdl(materials[id]).GetPtr())
      AnimationMaterial_K::UpdateCct(to, a->GetMtlData(), mtls[i], s.mtlCursors[i], m);
  }
  const Animation_K::MeshTracks& meshes = a->GetMeshTracks();
  for (long i = 0; i < meshes.GetSize() && i < s.meshCursors.GetSize(); ++i)
    AnimationMesh_K::UpdateCct(to, a->GetMeshData(), meshes[i], s.meshCursors[i], skel);
  const Animation_K::MeshTracks& morphs = a->GetMorphTracks();
  for (long i = 0; i < morphs.GetSize() && i < s.morphCursors.GetSize(); ++i)
    AnimationMorph_K::UpdateCct(to, a->GetMorphData(), morphs[i], s.morphCursors[i],
                                skel->GetMorphTargetObject(morphs[i].meshId));
}

// Fills in who the message concerns, carries out the kinds handled here, then passes it to the
// node's agent, if there is one. cutShort marks messages the animation had not yet reached when it
// was ended.
void PlayAnim_K::Dispatch(RegMessage_K& r, long index, BoneNode_K* bone, bool cutShort) {
  for (long i = 0; i < kNbSlots; ++i) r.anims[i] = slots_[i].animation.GetPtr();
  Skel_K* skel = skel_.GetPtr();
  r.skel = skel;
  r.bone = bone;
  Node_K* node = node_.GetPtr();
  r.node = node;
  const Message_K& m = r.message;
  switch (m.id) {
    case MSG_BONE_FLAG_ON:
      if (bone) bone->EnableBoneFlag(kMessageBoneFlag);
      break;
    case MSG_BONE_FLAG_OFF:
      if (bone) bone->DisableBoneFlag(kMessageBoneFlag, false);
      break;
    case MSG_DYNAMIC_OFF:
      if (bone) bone->DisableBoneFlag(kDynamicBoneFlag, true);
      break;
    case MSG_DYNAMIC_ON:
      if (bone) bone->EnableBoneFlag(kDynamicBoneFlag, true);
      break;
    case MSG_MATERIAL_COLOR: {
      if (!skel || !gCore->AnimationMgr) break;
      const long id = gCore->AnimationMgr->GetMaterialByName(m.name);
      DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>& materials = skel->GetMaterials();
      if (id < 0 || id >= materials.GetSize()) break;
      // The parameter packs red, green and blue from high to low byte: 0xFF8000 gives 1, about 0.5
      // and 0.
      if (Material_K* mat = Material_KHdl(materials[id]).GetPtr())
        mat->SetDiffuse(Vec3f(static_cast<float>((m.param >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((m.param >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(m.param & 0xFF) / 255.0f));
      break;
    }
    case MSG_PLAY_SOUND: {
      // An animation cut short starts no sounds it had not reached, but its agent still hears of
      // the message.
      if (cutShort) break;
      // Sounds with this bit play only on some passes. When one is skipped, the return also keeps
      // the message from the agent.
      if ((m.param2 & 0x80) && Random() > 0.5f) return;
      if (!gCore->SoundMgr) break;
      Sound_KHdl sound(U32ToHandle(m.param));
      gCore->SoundMgr->PlaySound(sound, m.param2, node_, bone);
      gCore->SoundMgr->SetVolumeFactor(m.value, sound, node_, bone, -1);
      break;
    }
    case MSG_STOP_SOUND: {
      Sound_KHdl sound(U32ToHandle(m.param));
      const Sound_K* so = sound.GetPtr();
      if (!so || !gCore->SoundMgr) break;
      const bool faded = (so->GetSoundFlag() & Sound_K::SF_FADE_ON_STOP) != 0;
      // When the animation is cut short, only sounds that fade on stop are stopped; the others
      // play on.
      if (cutShort && !faded) break;
      gCore->SoundMgr->StopSound(sound, node_, faded ? kStopFade : -1.0f);
      break;
    }
    default:
      break;
  }
  if (!node) return;
  // The agent gets the record's place in the message list as a float, raised by kCutShortParam for
  // a cut-short message so that it can tell the two apart.
  if (ABC_Agent* agent = ABC_AgentHdl(node->GetAgent()).GetPtr())
    Send(m.id, agent, static_cast<float>(cutShort ? kCutShortParam + index : index));
}

// Closes the animation a slot is about to lose: the messages between its current time and its end
// are still sent, marked as cut short. Must run before the slot's animation or time is
// overwritten.
void PlayAnim_K::EndPlayAnim(long slot) {
  MixAnim_K& s = slots_[slot];
  Skel_K* skel = skel_.GetPtr();
  Animation_K* a = s.animation.GetPtr();
  if (!skel || !a) return;
  // Placed before the end-of-time test so that an overlay that ran to its end also makes slot 0
  // evaluate in full once.
  if (slot == 1 || slot == 2) slots_[0].flags |= MixAnim_K::EVAL_FULL_ONCE;
  // An animation that has reached its end has no messages left to send.
  if (s.time >= a->GetDuration()) return;

  AnimationManager_K* mgr = gCore->AnimationMgr;
  RegMessage_K* out = mgr ? mgr->GetRegMessage() : nullptr;
  int32_t* nb = mgr ? mgr->GetRegMessageNb() : nullptr;
  if (out && nb) {
    const Vec3f times(s.time, a->GetDuration(), a->GetDuration());
    const Animation_K::NodeTracks& tracks = a->GetNodeTracks();
    for (long i = 0; i < tracks.GetSize(); ++i) {
      BoneNode_K* bone = skel->GetBoneNode(tracks[i].nodeId);
      if (!bone) continue;
      // The frame carries no cursors and no output transform, since only messages are gathered
      // here.
      AnimationCctNodeFrame_K frame;
      frame.pNode = bone;
      frame.messages = out;
      frame.track = &tracks[i];
      frame.data = &a->GetNodeData();
      long count = *nb;
      const long before = count;
      AnimationNode_K::CctMessage(times, frame, count);
      *nb = static_cast<int32_t>(count);
      for (long k = before; k < count; ++k) Dispatch(out[k], k, bone, true);
    }
  }
  const Animation_K::MeshTracks& meshes = a->GetMeshTracks();
  // Mesh tracks are closed from the current time even when there is no message list.
  for (long i = 0; i < meshes.GetSize(); ++i) AnimationMesh_K::EndCct(s.time, a->GetMeshData(), meshes[i], skel);
}
