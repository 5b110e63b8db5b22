/*
 * Plays a cut-scene on a clock that runs from 0 to its duration. InitRtc binds the node records to
 * map nodes or fresh clones and creates the animation players; Start rewinds them and activates
 * the player. Each Update moves the clock, lets LoopPass jump it back for repeated sections, then
 * has UpdateRange pose the world and send the messages between prevTime_ and curTime_. Dialogue
 * notices run on a clock of their own, dlgClock_. EndPlayRtc brings a skipped scene to its last
 * state, and ShutRtc removes the clones so that InitRtc may run again.
 */
#include "engine/animation/RtcPlayer_K.h"

#include "engine/agents/RtcAgent_K.h"
#include "engine/animation/AnimationCamera_K.h"
#include "engine/animation/AnimationOmni_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Omni_K.h"

// Shared by all players: the clock of the cut-scene last stepped, set back to -1 by EndPlayRtc.
float RtcPlayer_K::gRtcCurTime = -1.0f;

namespace {

constexpr ActivableGroup_K kRtcGroup = static_cast<ActivableGroup_K>(5);
// Slot flags of an animation player that a start clears.
constexpr uint16_t kSlotRestart = MixAnim_K::IN_REPEAT | MixAnim_K::REPEAT_LOADED | MixAnim_K::TIME_DRIVEN;
// Data flags of a level of detail: its full detail during the cut-scene, and
// the bits the node messages and the grounding switch.
constexpr uint32_t kDataFullDetail = 0x10000;
constexpr uint32_t kDataMessageBit = 0x20000;
constexpr uint32_t kDataReflect = 0x20;
// Node flags of the grounding: the collidable flag kept while the node's own
// collision is off, and the mark of a node casting a shadow.
constexpr uint32_t kCollidableSaved = 0x8000;
constexpr uint32_t kShadowCaster = 0x8000000;
constexpr uint32_t kSurfaceNoShadow = 0x200;
constexpr uint32_t kSurfaceReflect = 0x40;
constexpr float kProbeLength = 30.0f;

// The record arrays are used again from one track to the next, so the pointers are wiped before a
// record goes to an agent; NodeMessages then fills in the node.
void ClearCallerWords(RegMessage_K& rec) {
  rec.anims[0] = rec.anims[1] = rec.anims[2] = nullptr;
  rec.skel = nullptr;
  rec.bone = nullptr;
  rec.node = nullptr;
}

Viewport_K* ViewportOf(long index) { return gCore->MainRdr ? gCore->MainRdr->GetViewport(index) : nullptr; }

// Accepts a null node and gives null for it, and for an object of another type, so callers can use
// the result as their only test.
Lod_K* LodOf(Node_K* node) {
  Object_K* o = node ? node->GetObject() : nullptr;
  return o && o->GetType() == OBJ_TYPE_LOD ? dynamic_cast<Lod_K*>(o) : nullptr;
}

}  // namespace

BaseObject_K* RtcPlayer_K::NewObject() { return NewObjectOf<RtcPlayer_K>(); }

RtcPlayer_K::RtcPlayer_K() { SetViewportIndex(-1); }

RtcPlayer_K* RtcPlayer_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<RtcPlayer_K*>(gCore->ClassMgr->GetPtr(*this));
}

void RtcPlayer_K::Init() {
  ManipulatorDraw_K::Init();
  SetGroup(kRtcGroup);
}

// Tracks, cameras and actors name their node by its index in bindings_. An index out of range,
// such as the -1 of an unset one, gives null just like a node that is gone.
Node_K* RtcPlayer_K::BoundNode(long index) const {
  return index >= 0 && index < bindings_.GetSize() ? bindings_[index].node.GetPtr() : nullptr;
}

// ---------------------------------------------------------------- binding

void RtcPlayer_K::InitRtc(const World_KHdl& world, const Rtc_KHdl& rtc, RtcAgent_KHdl agent, Node_KHdl parent,
                          long viewport) {
  rtc_ = rtc;
  SetViewportIndex(viewport);
  world_ = world;
  agent_ = agent;
  curTime_ = 0.0f;
  Rtc_K* r = rtc.GetPtr();
  if (!r) return;
  duration_ = r->GetDuration();
  // Only ShutRtc empties the bindings, so it has to run before the same player can be bound again.
  if (bindings_.GetSize()) {
    ExceptionFonc_K("!Node.GetSize()", "RtcPlayer_K", __LINE__, "Already initialized");
    return;
  }
  World_K* w = world.GetPtr();
  Node_K* root = w ? w->GetRoot().GetPtr() : nullptr;
  ClassManager_K* cm = gCore->ClassMgr;
  RtcAgent_K* a = agent.GetPtr();

  const Rtc_K::Nodes& nodes = r->GetNodes();
  for (long i = 0; i < nodes.GetSize(); ++i) {
    // A record is added even when its node can't be found or cloned: the other tables refer to
    // bindings by position, and a gap would shift them all.
    bindings_.Add(nodes[i]);
    RtcNode& b = bindings_[bindings_.GetSize() - 1];
    if (nodes[i].fromMap) {
      b.node = cm ? cm->GetHandleByName(nodes[i].mapName) : Node_KHdl();
      Node_K* n = b.node.GetPtr();
      // A node of that name in another world is only told about.
      if (!n || !root || n->GetRoot().GetPtr() != root)
        ConsoleSink_K::PrintErrorString(0x800000, "?>Rtc Object from Map not found (Stream Default ?)\n(%d)",
                                    static_cast<int>(nodes[i].mapName.id));
      continue;
    }
    Node_KHdl clone;
    if (Node_K* model = nodes[i].node.GetPtr()) model->Clone(clone, true);
    b.node = clone;
    if (Node_K* c = clone.GetPtr()) {
      c->DisableFlag(Node_K::NF_COLLIDABLE);
      // An animation player sends its messages to its node's agent, so the clones answer to the
      // cut-scene's agent; this is done only when the cut-scene has node tracks.
      if (r->GetNodeTracks().GetSize()) c->SetAgent(Agent_KHdl(agent));
    }
  }

  // Parents are linked in a second pass because a parentIndex may point to a record further down,
  // whose clone did not exist during the first one.
  for (long i = 0; i < bindings_.GetSize(); ++i) {
    const RtcNode& b = bindings_[i];
    Node_K* n = b.node.GetPtr();
    if (b.fromMap || !n) continue;
    Node_KHdl up;
    if (b.parentIndex >= 0) {
      up = b.parentIndex < bindings_.GetSize() ? bindings_[b.parentIndex].node : Node_KHdl();
    } else {
      // Without a parent index the clone goes under the parent passed in, or under the world's
      // root if that one is not valid. A parent name overrides both, even when no node of that
      // name is found.
      up = parent.IsValid() ? parent : (root ? root->GetNodeHdl() : Node_KHdl());
      if (b.parentName.id != 0) up = cm ? cm->GetHandleByName(b.parentName) : Node_KHdl();
    }
    Node_K* p = up.GetPtr();
    // A node must not become its own son, which a wrong index or name could ask for; such a clone
    // stays without a parent.
    if (!p || p == n) {
      ExceptionFonc_K("ParentHdl.IsValid()", "RtcPlayer_K", __LINE__, "Invalid Parent in Rtc, No Master Mode 4 Names");
      continue;
    }
    p->AddSon(b.node, false, true);
    // Light and fog come from the new parent's chain, so this has to follow the choice of the
    // parent.
    n->SetLight(p->GetUpperDLight());
    n->SetHFog(p->GetUpperHFog());
  }

  const Rtc_K::Cameras& cameras = r->GetCameras();
  for (long i = 0; i < cameras.GetSize(); ++i) {
    Node_K* n = BoundNode(cameras[i].nodeIndex);
    auto* camera = n ? dynamic_cast<Camera_K*>(n->GetObject()) : nullptr;
    if (!camera) continue;
    // The camera may aim at a node that is not among the bindings. The first binding of the same
    // name takes its place, so the camera follows the node that the cut-scene moves.
    if (const Node_K* target = camera->GetTargetNode().GetPtr()) {
      for (long j = 0; j < bindings_.GetSize(); ++j)
        if (bindings_[j].name == target->GetName()) {
          camera->SetTargetNode(bindings_[j].node);
          break;
        }
    }
    cameras[i].UpdateFrame(0.0f, camera);
  }
  // Start reads this flag from the agent and then leaves the viewport's camera alone for the whole
  // cut-scene.
  if (!cameras.GetSize() && a) a->classFlags |= kAgentNoCamera;

  const Rtc_K::Persos& persos = r->GetPersos();
  for (long i = 0; i < persos.GetSize(); ++i) {
    Node_K* n = BoundNode(persos[i].nodeIndex);
    if (!n) continue;
    // The object has to be in place before InitNode, AfterEndLoad and the test for a level of
    // detail, which all work on the node as it is then.
    if (auto* object = dynamic_cast<Object_K*>(cm ? cm->GetPtr(persos[i].object) : nullptr)) n->SetObject(object);
    n->Changed();
    n->InitNode(false);
    n->AfterEndLoad();
    if (LodOf(n) && n->GetObjectDatas())
      n->GetObjectDatas()->SetFlags(n->GetObjectDatas()->GetFlags() | kDataFullDetail);
    if (!persos[i].animation.IsValid() || !cm) continue;
    const PlayAnim_KHdl player(cm->NewObject(Name_K("PlayAnim_K")));
    PlayAnim_K* p = player.GetPtr();
    if (!p) continue;
    // Both arrays grow together, so animations_[i] is the animation of players_[i]; Start relies
    // on this. An actor without a valid animation gets no entry in either.
    players_.Add(player);
    animations_.Add(persos[i].animation);
    p->SetNode(n->GetNodeHdl());
  }

  barFrames_ = barCounter_ = 0;
  topBar_ = bottomBar_ = 0;
  // The world is brought up to date with the new sons, then the actors are hidden and the player
  // sleeps until Start.
  if (root) root->Update();
  MarkNodes(false);
  Deactivate();
}

// --------------------------------------------------------------- playing

void RtcPlayer_K::Start(const Game_KHdl&) {
  for (long i = 0; i < players_.GetSize(); ++i) {
    PlayAnim_K* p = players_[i].GetPtr();
    if (!p) continue;
    p->SetAnim(animations_[i], 0, false, 0.0f);
    // The slots are rewound by hand as well, which drops a repeat section or an outside time left
    // over from an earlier run.
    for (long s = 0; s < PlayAnim_K::kNbSlots; ++s) {
      MixAnim_K& slot = p->GetSlot(s);
      slot.time = 0.0f;
      slot.flags = static_cast<uint16_t>(slot.flags & ~kSlotRestart);
    }
  }
  // This also forgets a loop that was under way, since its state lives in the same flags.
  flags_ = 0;
  const RtcAgent_K* a = agent_.GetPtr();
  const Rtc_K* r = rtc_.GetPtr();
  if (a && (a->classFlags & kAgentNoCamera)) {
    flags_ |= RPF_NO_CAMERA_CUT;
  } else if (r && r->GetCameras().GetSize()) {
    // The cut-scene opens on the node of its first camera record; later changes come from camera
    // cut messages.
    cameraIndex_ = r->GetCameras()[0].nodeIndex;
    if (GetViewportIndex() >= 0)
      if (Viewport_K* vp = ViewportOf(GetViewportIndex()))
        if (Node_K* camera = BoundNode(cameraIndex_)) vp->SetCamera(camera->GetNodeHdl());
  }
  barCounter_ = 0;
  picture_ = Bitmap_KHdl();
  curTime_ = 0.0f;
  Update(0.0f);
  MarkNodes(true);
  if (GetViewportIndex() >= 0) VpRegister();
  Activate();
}

void RtcPlayer_K::Update(float dt) {
  const float step = dt * speed_;
  // A speed of 0 (or a step back) holds the cut-scene still.
  if (!(step > 0.0f)) return;
  // The old time is kept first: everything below works on the stretch from prevTime_ to curTime_,
  // not on a single moment.
  prevTime_ = curTime_;
  curTime_ += step;
  gRtcCurTime = curTime_;
  const Rtc_K* r = rtc_.GetPtr();
  if (!r) return;
  LoadDlg(rtc_, agent_, step, false);
  // A section of no length with a count of 0 is played 65,537 times in one
  // step: the power button ends the passes.
  if (r->GetMessages().GetNbKeys())
    while (LoopPass() && !StopRequested()) {
    }
  bool ended = false;
  // Tested after the loop passes, so a section that ends right at the duration can still jump back
  // before the cut-scene counts as over.
  if (curTime_ > duration_) {
    curTime_ = duration_;
    gRtcCurTime = curTime_;
    ended = true;
  }
  UpdateRange(false);
  // The agent hears of the end last, once the final pose is set and the last messages are sent.
  if (ended)
    if (RtcAgent_K* a = agent_.GetPtr()) a->End();
}

// One pass over the loop messages of the stretch; true when it moved the
// clock or met a loop start, so that another pass looks again.
bool RtcPlayer_K::LoopPass() {
  const Rtc_K* r = rtc_.GetPtr();
  if (!r) return false;
  RegMessage_K records[kLoopScan];
  long count = 0;
  // The scan stops at the duration, but curTime_ keeps its full value so that a jump back can
  // carry the whole overshoot.
  const float to = curTime_ < duration_ ? curTime_ : duration_;
  r->GetMessages().GetValue(prevTime_, to, duration_, records, count, -1, kLoopScan);
  bool changed = false;
  for (long i = 0; i < count; ++i) {
    const RegMessage_K& rec = records[i];
    if (rec.message.id == MSG_LOOP_START) {
      // After a jump back the gathering begins at the section's start and may meet this message
      // again; a section already open must not begin anew and lose its count.
      if (flags_ & RPF_LOOP_STARTED) continue;
      flags_ = static_cast<uint16_t>((flags_ | RPF_LOOP_STARTED) & ~RPF_LOOP_COUNTING);
      loopStart_ = rec.time;
      changed = true;
      continue;
    }
    if (rec.message.id != MSG_LOOP_END) continue;
    // An end met before any start has no section to play again.
    if (!(flags_ & RPF_LOOP_STARTED)) continue;
    if (!(flags_ & RPF_LOOP_COUNTING)) {
      // The parameter counts the jumps back, not the plays. With 2, the first end stores 2 and
      // jumps, the second lowers it to 1 and jumps, the third lowers it to 0, clears both flags
      // and lets time run on: three plays in all.
      loopCount_ = static_cast<uint16_t>(rec.message.param);
      if (loopCount_ == 0) {
        // Parameter 0: the section is played once.
        flags_ = static_cast<uint16_t>(flags_ & ~RPF_LOOP_STARTED);
        continue;
      }
      flags_ |= RPF_LOOP_COUNTING;
    } else {
      const uint16_t was = loopCount_;
      loopCount_ = static_cast<uint16_t>(loopCount_ - 1);
      if (was != 0 && loopCount_ == 0) flags_ = static_cast<uint16_t>(flags_ & ~(RPF_LOOP_STARTED | RPF_LOOP_COUNTING));
    }
    if (!(flags_ & RPF_LOOP_COUNTING)) continue;
    // For a section from 2.0 to 5.0 and a step from 4.9 to 5.1, the stretch 4.9 to 5.0 is played
    // first so that its messages are not lost. The clock then resumes at 2.1 with prevTime_ at
    // 2.0, and no time is lost at the jump.
    const float overshoot = curTime_ - rec.time;
    curTime_ = rec.time;
    UpdateRange(false);
    prevTime_ = loopStart_;
    // The animation players advance by differences of time and would not notice the jump, so each
    // is set to the section's start by hand.
    for (long p = 0; p < players_.GetSize(); ++p)
      if (PlayAnim_K* player = players_[p].GetPtr()) player->SetCurTime(loopStart_);
    curTime_ = loopStart_ + overshoot;
    gRtcCurTime = curTime_;
    // What follows in this gathering lies past the jump: the next pass
    // gathers again from the section's start.
    return true;
  }
  return changed;
}

void RtcPlayer_K::PlaySound(const Message_K& msg, const Node_KHdl& node, bool quiet) {
  // A quiet step makes no sound at all. Bit 0x80 of param2 leaves it to chance whether the sound
  // is heard.
  if (quiet || ((msg.param2 & 0x80) && Random() > 0.5f)) return;
  SoundManager_K* sm = gCore->SoundMgr;
  if (!sm) return;
  BaseObject_KHdl h;
  // The message parameter is the raw word of the sound's handle.
  h.SetWord(msg.param);
  Sound_KHdl sound(h);
  sm->PlaySound(sound, msg.param2, node, nullptr);
}

// Hiding, showing, the detail bit and the stopping of sounds work in a quiet step too, because
// they shape the state left behind. Only the start of sounds is held back here; the agent gets the
// quiet mark and decides for itself.
void RtcPlayer_K::NodeMessages(Node_K* node, RegMessage_K* records, long count, bool quiet) {
  RtcAgent_K* a = agent_.GetPtr();
  const Node_KHdl nodeHdl = node->GetNodeHdl();
  for (long i = 0; i < count; ++i) {
    RegMessage_K& rec = records[i];
    ClearCallerWords(rec);
    rec.node = node;
    const Message_K& msg = rec.message;
    switch (msg.id) {
      case MSG_PLAY_SOUND:
        PlaySound(msg, nodeHdl, quiet);
        break;
      case MSG_STOP_SOUND:
        if (SoundManager_K* sm = gCore->SoundMgr) {
          BaseObject_KHdl h;
          h.SetWord(msg.param);
          Sound_KHdl sound(h);
          sm->StopSound(sound, nodeHdl, -1.0f);
        }
        break;
      case MSG_HIDE:
        node->Hide(false);
        break;
      case MSG_SHOW:
        node->UnHide(false);
        break;
      case MSG_LOD_DATA_OFF:
      case MSG_LOD_DATA_ON:
        // The bit has a meaning only on the data of a level of detail, so other nodes ignore the
        // message.
        if (LodOf(node))
          if (ObjectDatas_K* d = node->GetObjectDatas())
            d->SetFlags(msg.id == MSG_LOD_DATA_ON ? d->GetFlags() | kDataMessageBit : d->GetFlags() & ~kDataMessageBit);
        break;
      default:
        if (a) a->NodeMessage(rec, quiet);
        break;
    }
  }
}

void RtcPlayer_K::Dispatch(RegMessage_K* records, long count, bool quiet) {
  const Rtc_K* r = rtc_.GetPtr();
  RtcAgent_K* a = agent_.GetPtr();
  for (long i = 0; i < count; ++i) {
    RegMessage_K& rec = records[i];
    ClearCallerWords(rec);
    const Message_K& msg = rec.message;
    const uint32_t p = msg.param;
    switch (msg.id) {
      case MSG_PLAY_SOUND:
        PlaySound(msg, Node_KHdl(), quiet);
        break;
      case MSG_PICTURE: {
        BaseObject_KHdl h;
        h.SetWord(p);
        picture_ = h;
        break;
      }
      case MSG_PICTURE_OFF:
        picture_ = Bitmap_KHdl();
        break;
      case MSG_CAMERA_CUT:
        // The index is noted even when cuts are switched off or there is no viewport; only the
        // change of the viewport's camera depends on those.
        cameraIndex_ = r ? r->GetCameraByName(msg.name) : -1;
        if (!(flags_ & RPF_NO_CAMERA_CUT) && cameraIndex_ >= 0 && GetViewportIndex() >= 0)
          if (Viewport_K* vp = ViewportOf(GetViewportIndex()))
            if (Node_K* camera = BoundNode(cameraIndex_)) vp->SetCamera(camera->GetNodeHdl());
        break;
      case MSG_BARS_COLOR:
        // The colour is packed with red in the high byte: 0xFF8000 gives 1.0, about 0.5 and 0.
        barColor_[0] = static_cast<float>((p >> 16) & 0xFF) / 255.0f;
        barColor_[1] = static_cast<float>((p >> 8) & 0xFF) / 255.0f;
        barColor_[2] = static_cast<float>(p & 0xFF) / 255.0f;
        break;
      case MSG_BARS_OPEN: {
        // Three bytes: the draws the opening takes, then the top and bottom heights in percent of
        // the viewport. With 0x1E0A14 and a height of 480 the bars take 30 draws and reach 48 and
        // 96. Without a viewport both heights are 0.
        barFrames_ = static_cast<uint8_t>((p >> 16) & 0xFF);
        barCounter_ = 0;
        flags_ |= RPF_BARS_OPEN;
        const Viewport_K* vp = GetViewportIndex() >= 0 ? ViewportOf(GetViewportIndex()) : nullptr;
        const long h = vp ? vp->GetSizeY() : 0;
        topBar_ = static_cast<uint16_t>(static_cast<long>((p >> 8) & 0xFF) * h / 100);
        bottomBar_ = static_cast<uint16_t>(static_cast<long>(p & 0xFF) * h / 100);
        break;
      }
      case MSG_BARS_CLOSE:
        // Closing brings its own number of draws but keeps the heights, from which the bars
        // shrink.
        barFrames_ = static_cast<uint8_t>(p & 0xFF);
        barCounter_ = 0;
        flags_ = static_cast<uint16_t>(flags_ & ~RPF_BARS_OPEN);
        break;
      // The program flag 0x4000 is the occluders' switch: set, they cull.
      case MSG_OCCLUSION_OFF:
        gCore->ProgramFlags &= ~static_cast<uint32_t>(PF_OCCLUSION);
        break;
      case MSG_OCCLUSION_ON:
        gCore->ProgramFlags |= PF_OCCLUSION;
        break;
      default:
        if (a) a->GlobalTrackMessage(rec, quiet);
        break;
    }
  }
}

// The order matters: cameras, players, omnis and node tracks pose first, then the world is
// updated, the actors are grounded on it, and only then do the global messages go out, so that
// their receivers find the finished pose.
void RtcPlayer_K::UpdateRange(bool quiet) {
  const Rtc_K* r = rtc_.GetPtr();
  if (!r) return;
  // The copies keep the stretch the same for every step below, even if an agent moves the clock
  // while it handles a message.
  const float t0 = prevTime_, t1 = curTime_, d = duration_;
  const Rtc_K::Cameras& cameras = r->GetCameras();
  for (long i = 0; i < cameras.GetSize(); ++i) {
    Node_K* n = BoundNode(cameras[i].nodeIndex);
    if (auto* camera = n ? dynamic_cast<Camera_K*>(n->GetObject()) : nullptr) cameras[i].UpdateFrame(t1, camera);
  }
  // Players take the length of the stretch, not the time, so they keep in step only if each
  // stretch is played once.
  for (long i = 0; i < players_.GetSize(); ++i)
    if (PlayAnim_K* p = players_[i].GetPtr()) p->Update(t1 - t0);
  const Rtc_K::Omnis& omnis = r->GetOmnis();
  for (long i = 0; i < omnis.GetSize(); ++i) {
    Node_K* n = BoundNode(omnis[i].nodeIndex);
    if (auto* omni = n ? dynamic_cast<Omni_K*>(n->GetObject()) : nullptr) omnis[i].UpdateFrame(t1, omni);
  }
  RegMessage_K records[kMaxMessages];
  const Rtc_K::NodeTracks& tracks = r->GetNodeTracks();
  for (long i = 0; i < tracks.GetSize(); ++i) {
    Node_K* n = BoundNode(tracks[i].nodeIndex);
    if (!n) continue;
    long count = 0;
    // The count starts at 0 for each track, so the limit of kMaxMessages holds per track and not
    // for all of them together.
    tracks[i].UpdateFrame(t0, t1, d, n, records, count, kMaxMessages);
    NodeMessages(n, records, count, quiet);
  }
  // The node tracks have just moved nodes; UpdateLod reads world positions and would probe from
  // the old places without this update.
  if (World_K* w = world_.GetPtr())
    if (Node_K* root = w->GetRoot().GetPtr()) root->Update();
  UpdateLod(t1 - t0);
  if (r->GetMessages().GetNbKeys()) {
    long count = 0;
    r->GetMessages().GetValue(t0, t1, d, records, count, -1, kMaxMessages);
    Dispatch(records, count, quiet);
  }
}

bool RtcPlayer_K::LoadDlg(const Rtc_KHdl& rtc, RtcAgent_KHdl agent, float dt, bool quiet) {
  const Rtc_K* r = rtc.GetPtr();
  if (!r) return false;
  const float d = r->GetDuration();
  // Once the clock has reached the duration nothing more is announced until EndPlayRtc sets it
  // back to 0.
  if (dlgClock_ >= d) return false;
  // With a duration of 10, a clock at 9.8 and a dt of 0.5, the window is cut to end at 10. Each
  // call takes up where the last one stopped, so no dialogue is announced twice; an extra call
  // puts this clock further ahead of curTime_.
  const float end = dlgClock_ + dt < d ? dlgClock_ + dt : d;
  RtcAgent_K* a = agent.GetPtr();
  RegMessage_K records[kMaxMessages];
  long count = 0;
  if (r->GetMessages().GetNbKeys())
    r->GetMessages().GetValue(dlgClock_, end, d, records, count, MSG_DIALOGUE, kMaxMessages);
  for (long i = 0; i < count; ++i) {
    ClearCallerWords(records[i]);
    // The changed id lets the agent tell this early notice from the dialogue message itself, which
    // UpdateRange sends when its time is played.
    records[i].message.id = MSG_DIALOGUE_LOAD;
    if (a) a->GlobalTrackMessage(records[i], quiet);
  }
  // The node tracks append to the same array, so this marks where their records begin; the limit
  // of kMaxMessages is shared by both kinds here.
  const long globals = count;
  const Rtc_K::NodeTracks& tracks = r->GetNodeTracks();
  for (long i = 0; i < tracks.GetSize(); ++i)
    if (tracks[i].messages.GetNbKeys())
      tracks[i].messages.GetValue(dlgClock_, end, d, records, count, MSG_DIALOGUE, kMaxMessages);
  for (long i = globals; i < count; ++i) {
    // The node pointer stays null for these, unlike the records that NodeMessages sends, so the
    // agent must not count on it.
    ClearCallerWords(records[i]);
    records[i].message.id = MSG_DIALOGUE_LOAD;
    if (a) a->NodeMessage(records[i], quiet);
  }
  dlgClock_ = end;
  return count > 0;
}

bool RtcPlayer_K::GetMsg(float t0, float t1, const Message_K& sought, RegMessage_K& out) const {
  // A negative duration marks a player that InitRtc has not yet given a cut-scene.
  if (duration_ < 0.0f) {
    ExceptionFonc_K("MaxTime>=0.f", "RtcPlayer_K", __LINE__, "InitRtc before...");
    return false;
  }
  const Rtc_K* r = rtc_.GetPtr();
  if (!r || !r->GetMessages().GetNbKeys()) return false;
  return r->GetMessages().Get(t0, t1, duration_, sought, out);
}

// -------------------------------------------------------------- grounding

void RtcPlayer_K::UpdateLod(float dt) {
  World_K* w = world_.GetPtr();
  const Rtc_K* r = rtc_.GetPtr();
  if (!w || !r) return;
  const float blend = curTime_ == 0.0f ? 0.2f : dt;
  const uint64_t wanted = ColMask(0x360, 0x2);
  const uint64_t excluded = ColMask(0x2, 0x8);
  const Vec3f down(0, -1, 0);
  const Rtc_K::NodeTracks& tracks = r->GetNodeTracks();
  for (long i = 0; i < tracks.GetSize(); ++i) {
    Node_K* n = BoundNode(tracks[i].nodeIndex);
    Lod_K* lod = LodOf(n);
    if (!lod) continue;
    // The node must not stop its own probes.
    if (n->GetFlag() & Node_K::NF_COLLIDABLE) {
      // The saved bit remembers that the flag was on, so that the end of this turn restores just
      // the nodes that had it. No path between here and there may leave the turn early, or the
      // node would stay without collision.
      n->DisableFlag(Node_K::NF_COLLIDABLE);
      n->EnableFlag(kCollidableSaved);
    }
    const Vec3f at = n->GetWorldTranslation();
    ColLineResult_K ground;
    // The probe starts 0.5 above the node so that one standing exactly on the ground, or slightly
    // in it, still hits. At a height of 2 it runs from 2.5 down to -27.5.
    const bool hit = w->GetCollisionLines(Segment_K(Vec3f(at.x, at.y + 0.5f, at.z), down, kProbeLength), ground,
                                          wanted, excluded);
    if (ObjectDatas_K* datas = n->GetObjectDatas()) {
      // Both marks are cleared before the tests, so a node that has left the ground, or a
      // reflecting surface, does not keep those of the step before.
      n->DisableFlag(kShadowCaster);
      datas->SetFlags(datas->GetFlags() & ~kDataReflect);
      auto* lodData = dynamic_cast<LodData_K*>(datas);
      if (hit && ground.node && lodData && lodData->SetLightingData(n, ground.node, blend)) {
        n->SetHFog(ground.node->GetHFog());
        Sphere_K sphere;
        // A second probe starts from the shadow sphere's centre, which need not lie above the
        // node's origin. The surface it meets, not the one under the first probe, decides on
        // shadow and reflection.
        if (lod->GetWorldShadowSphere(n, sphere)) {
          const Vec3f c = sphere.center;
          ColLineResult_K shadow;
          if (w->GetCollisionLines(Segment_K(Vec3f(c.x, c.y + 0.1f, c.z), down, kProbeLength), shadow, wanted,
                                   excluded)) {
            lodData->SetShadowData(n, c, shadow, sphere.radius);
            const uint32_t surface = ColMaskLow(shadow.flags);
            if (surface & kSurfaceNoShadow) n->DisableFlag(kShadowCaster);
            if (surface & kSurfaceReflect) datas->SetFlags(datas->GetFlags() | kDataReflect);
          }
        }
      }
    }
    if (n->GetFlag() & kCollidableSaved) n->EnableFlag(Node_K::NF_COLLIDABLE);
    n->DisableFlag(kCollidableSaved);
  }
}

// ----------------------------------------------------------------- ending

void RtcPlayer_K::EndPlayRtc() {
  if (!rtc_.GetPtr()) return;
  // The part not yet played becomes one single stretch. When the clock already stands at the
  // duration, nothing is left and no message is sent again.
  prevTime_ = curTime_;
  curTime_ = duration_;
  // A skip plays the rest in one quiet step, leaving the world in its
  // final state.
  if (prevTime_ < duration_) UpdateRange(true);
  MarkNodes(false);
  cameraIndex_ = -1;
  gRtcCurTime = -1.0f;
  // A replay delivers its dialogue ahead of time again.
  dlgClock_ = 0.0f;
}

void RtcPlayer_K::AfterInit() {
  // A player that already has its cut-scene stays asleep until Start wakes it.
  if (rtc_.GetPtr()) Deactivate();
}

void RtcPlayer_K::DeactivateRtc() {
  if (GetViewportIndex() >= 0) VpUnRegister();
  Deactivate();
}

void RtcPlayer_K::Reset() {
  if (!rtc_.GetPtr()) return;
  MarkNodes(false);
  Deactivate();
  if (GetViewportIndex() >= 0) VpUnRegister();
}

void RtcPlayer_K::ShutRtc() {
  if (!rtc_.GetPtr()) return;
  // This must come before the bindings are emptied, because MarkNodes finds the nodes through
  // them.
  MarkNodes(false);
  // Only clones belong to the player; nodes taken from the map stay in their world.
  for (long i = 0; i < bindings_.GetSize(); ++i)
    if (!bindings_[i].fromMap)
      if (Node_K* n = bindings_[i].node.GetPtr()) n->Remove(false, true);
  bindings_.SetSize(0, true);
  for (long i = 0; i < players_.GetSize(); ++i)
    if (PlayAnim_K* p = players_[i].GetPtr()) p->SetAnim(Animation_KHdl(), 0, true, 0.0f);
  // The two arrays are emptied together to keep their indices matched.
  players_.Flush();
  animations_.Flush();
}

// Map nodes are there before and after the cut-scene, so they are only flagged as taking part,
// while the actors are shown for its length and hidden otherwise.
void RtcPlayer_K::MarkNodes(bool on) {
  const Rtc_K* r = rtc_.GetPtr();
  if (!r) return;
  for (long i = 0; i < bindings_.GetSize(); ++i)
    if (bindings_[i].fromMap)
      if (Node_K* n = bindings_[i].node.GetPtr()) {
        if (on)
          n->EnableFlag(kNodeInRtc);
        else
          n->DisableFlag(kNodeInRtc);
      }
  const Rtc_K::Persos& persos = r->GetPersos();
  for (long i = 0; i < persos.GetSize(); ++i)
    if (Node_K* n = BoundNode(persos[i].nodeIndex)) {
      if (on)
        n->UnHide(false);
      else
        n->Hide(false);
    }
  if (on) return;
  // On the way out the shadow data gathered by the grounding is dropped, so none of it outlives
  // the cut-scene. LodOf also covers a node that is gone.
  for (long i = 0; i < bindings_.GetSize(); ++i) {
    Node_K* n = bindings_[i].node.GetPtr();
    if (!LodOf(n)) continue;
    if (auto* data = dynamic_cast<LodData_K*>(n->GetObjectDatas())) data->FlushShadowData();
  }
}

// Clones, players and animations are reached from here, but nodes from the map are left out. A
// false from the base class stops the walk before any of them.
bool RtcPlayer_K::MarkHandles() {
  if (!ManipulatorDraw_K::MarkHandles()) return false;
  for (long i = 0; i < players_.GetSize(); ++i)
    if (PlayAnim_K* p = players_[i].GetPtr()) p->MarkHandles();
  for (long i = 0; i < animations_.GetSize(); ++i)
    if (Animation_K* a = animations_[i].GetPtr()) a->MarkHandles();
  for (long i = 0; i < bindings_.GetSize(); ++i)
    if (!bindings_[i].fromMap)
      if (Node_K* n = bindings_[i].node.GetPtr()) n->MarkHandles();
  if (Rtc_K* r = rtc_.GetPtr()) r->MarkHandles();
  return true;
}

// ---------------------------------------------------------------- drawing

void RtcPlayer_K::Draw(const Viewport_K* viewport) {
  Renderer_K* rdr = gCore->MainRdr;
  if (!viewport || !rdr) return;
  long x = 0, y = 0, w = 0, h = 0;
  viewport->GetPosAndSize(x, y, w, h);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The picture is drawn before the bars, which therefore lie on top of it.
  if (Bitmap_K* picture = picture_.GetPtr()) {
    rdr->SetBlankMaterial();
    rdr->SetActiveTexture(picture, 0);
    const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    rdr->Draw2DQuad(Vec2f(0, 0), Vec2f(fw, fh), Vec2f(0, 0), Vec2f(1, 1), grey, grey, 1.0f);
  }
  long top = 0, bottom = 0;
  // The bars move per draw, not per second. With 4 frames an opening shows 0, 1/4, 1/2 and 3/4 of
  // the height and then stays full; a closing shows 1, 3/4, 1/2 and 1/4 and then leaves through
  // the return below. With 0 frames this branch is skipped, so nothing is divided by 0.
  if (barCounter_ < barFrames_) {
    float f = static_cast<float>(barCounter_) / static_cast<float>(barFrames_);
    if (!(flags_ & RPF_BARS_OPEN)) f = 1.0f - f;
    top = static_cast<long>(static_cast<float>(topBar_) * f);
    bottom = static_cast<long>(static_cast<float>(bottomBar_) * f);
    barFactor_ = f;
    ++barCounter_;
  } else if (!(flags_ & RPF_BARS_OPEN)) {
    return;
  } else {
    barFactor_ = 1.0f;
    top = topBar_;
    bottom = bottomBar_;
  }
  rdr->SetBlankMaterial();
  // The screen's edge is opaque from the first draw, while the side towards the picture gains
  // opacity with barFactor_; that is why the two colours swap places between the top and the
  // bottom bar.
  const Color edge(barColor_[0], barColor_[1], barColor_[2], 1.0f);
  const Color inner(barColor_[0], barColor_[1], barColor_[2], barFactor_);
  if (top != 0) rdr->DrawQuad(Vec2f(fx, fy), Vec2f(fx + fw, fy + static_cast<float>(top)), edge, inner, 1.0f);
  if (bottom != 0)
    rdr->DrawQuad(Vec2f(fx, fy + fh - static_cast<float>(bottom)), Vec2f(fx + fw, fy + fh), inner, edge, 1.0f);
}
