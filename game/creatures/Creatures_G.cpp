/*
 * Runs a character's life cycle around its mover: it makes the helpers, keeps the creature in a
 * shared list while it is in play, and suspends, hides or wakes it. Registering with a game finds
 * the creature's block of tunables by its model's name, and later reads of parameters start from
 * that block. Objects held on bones are separate agents recorded in LinkedObjects; adding one
 * creates and marks it, and UpdateLinkedObjects then places and shows it. The list of creatures
 * holds raw pointers, so destruction, sleep and unregistering take the creature out of it.
 */
#include "game/creatures/Creatures_G.h"

#include <cstring>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/animation/KeyframerMessage_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/GameParticleMgr_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/MoveStates.h"

ABC_CategoryList Creatures_G::categories;
DynPtrArray_K<Creatures_G*, 8, 4> Creatures_G::instances;
Vec3f Creatures_G::PointToAvoid{0, 0, 0};
float Creatures_G::AvoidDistance = 0.0f;
uint8_t Creatures_G::HasPointToAvoid = 0;

namespace {
using creature_state_tools::kSoundFlags;

constexpr uint32_t kSkinnedModel = 0x100000;
constexpr const char* kActionButtonObject = "IT_XBOX_X";
constexpr unsigned long kLinkedNodeFlags = 0x8010000;
constexpr const char* kTailBone = "TONCUL";
constexpr const char* kGroundBone = "SOL";
constexpr long kImpactSound = 7;
constexpr long kImpactVoice = 6;

ScriptManager_G* Scripts() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }

// The current game's pool of particle effects; null before the game has one.
GameParticleMgr_G* Particles() {
  // Looked up afresh at each call, so callers keep no pointer to a pool that may go with its game.
  ScriptManager_G* sm = Scripts();
  return sm ? dynamic_cast<GameParticleMgr_G*>(ResolveHandle_K(sm->GetGameManager(ScriptManager_G::kParticleMgr)))
            : nullptr;
}
}  // namespace

BaseObject_K* Creatures_G::NewObject() { return NewObjectOf<Creatures_G>(); }

void Creatures_G::InitClass() {
  BaseAgent_G::InitClass();
  // DeclareBehavior is called on an object, hence the temporary. It never joins the static list,
  // so its destructor finds nothing to remove there.
  Creatures_G temp;
  for (BehaviorRef b :
       {Behavior_K(&Creatures_G::AnimChange), Behavior_K(&Creatures_G::Contact),
        Behavior_K(&Creatures_G::NoteTrackSample), Behavior_K(&Creatures_G::CheckRtcScriptMessage),
        Behavior_K(&Creatures_G::ExecuteTeleportZone), Behavior_K(&Creatures_G::EnterTeleportZone),
        Behavior_K(&Creatures_G::FX_WeaponBlur), Behavior_K(&Creatures_G::CheckFootOnGround),
        Behavior_K(&Creatures_G::CheckFootPrintOnGround), Behavior_K(&Creatures_G::CheckStartMission),
        Behavior_K(&Creatures_G::ParticlesEfx), Behavior_K(&Creatures_G::ParticlesEfxPause),
        Behavior_K(&Creatures_G::ParticlesEfxReset)})
    temp.DeclareBehavior(b);
}

void Creatures_G::ActivateMessageBehaviors() {
  Contact(BS_ACTIVATE, nullptr);
  NoteTrackSample(BS_ACTIVATE, nullptr);
}

Creatures_G::Creatures_G() {
  // No engine mover at Init: the creature makes its own; the animation
  // player mixes sequences.
  classFlags = (classFlags & ~(uint32_t{AF_LOD_MOVE} | uint32_t{AF_SKEL_COLLISION})) | AF_MIX_SEQUENCE;
  // Init tests this bit together with the friend and player bits to decide whether the creature
  // gets the plain mover.
  agentFlags |= kKindCreature;
}

Creatures_G::~Creatures_G() {
  // The manipulator is collected later than its owner: it must not restore
  // bones of a skeleton that goes with the creature.
  if (auto* manip = dynamic_cast<CreaturesBoneManip*>(BoneManip.GetPtr())) manip->ForgetCreature();
  // Does nothing when Sleep or UnRegisterFromGame has already taken the creature out.
  RemoveFromStaticList();
  LinkedObjects.Flush();
}

void Creatures_G::Init() {
  BaseAgent_G::Init();
  ActivateMessageBehaviors();
  // Friends and players get no mover here. The mover has to exist before the next line caches it.
  if ((agentFlags & kKindCreature) && !(agentFlags & (kKindFriend | kKindPlayer))) MakeMover("CreaturesMove_G");
  // Null when the mover is missing or of another class, so users of MoveCache test it first.
  MoveCache = dynamic_cast<CreaturesMove_G*>(mover_.GetPtr());
  if (HasBoneManipulator() && gCore->ClassMgr) BoneManip = gCore->ClassMgr->NewObject(Name_K("CreaturesBoneManip"));
  if (auto* manip = dynamic_cast<CreaturesBoneManip*>(BoneManip.GetPtr())) manip->creature = this;
  LinkedObjectScale = 1.0f;
  InitVars();
}

// Shared by Init and WakeUp, so a woken creature starts again with one impact and full life.
void Creatures_G::InitVars() {
  NbImpacts = 1;
  Life = 1.0f;
}

long Creatures_G::GetStartingState() { return WAIT; }

bool Creatures_G::DecreaseNbImpacts(long n) {
  // The count is not held at 0. From the initial 1, a hit of 1 leaves 0 and returns false; from 3,
  // a hit of 2 leaves 1 and returns true.
  NbImpacts -= static_cast<int32_t>(n);
  return NbImpacts > 0;
}

bool Creatures_G::DoIntercationWithActionButton() {
  const Name_K wanted(kActionButtonObject);
  for (long i = 0; i < LinkedObjects.GetSize(); ++i) {
    const ObjectLinked_K& o = LinkedObjects[i];
    if (o.Name.id != wanted.id) continue;
    const Node_K* n = o.Node.GetPtr();
    // The first object of that name decides, even when it is hidden or has lost its node; a second
    // one of the same name is not looked at.
    return n && !(n->GetFlag() & Node_K::NF_HIDDEN);
  }
  return false;
}

// The mask keeps the index between 0 and kTableMask whatever the sum. With a base of 40, parameter
// 3 is read from slot 43 if the mask covers it.
float Creatures_G::Parameter(int32_t n) const { return ParameterValues[(ParameterBase + n) & kTableMask]; }

// Returns the slot that holds the name itself, which becomes ParameterBase: parameter 0 is
// therefore the name, and the block's values follow from 1. Gives -1 when no slot matches.
int32_t Creatures_G::FindParameterBlock(uint32_t nameId) {
  for (int32_t n = kFirstBlock; n < kParameterCount; ++n) {
    uint32_t bits = 0;
    // The slot holds the name's id as raw bits, so the bytes are copied; a numeric conversion
    // would change them.
    std::memcpy(&bits, &ParameterValues[n & kTableMask], sizeof bits);
    if (bits == nameId) return n;
  }
  return -1;
}

// The static list.

long Creatures_G::GetAgentCount() { return instances.GetSize(); }

Creatures_G* Creatures_G::GetIndAgent(long i) {
  return i >= 0 && i < instances.GetSize() ? instances[i] : nullptr;
}

void Creatures_G::SetPointToAvoid(const Vec3f& point, float radius) {
  PointToAvoid = point;
  AvoidDistance = radius;
  HasPointToAvoid = 1;
}

void Creatures_G::AddToStaticList() {
  // Registration and WakeUp both add, so a creature already listed is left alone.
  // RemoveFromStaticList relies on this when it stops at the first match.
  for (long i = 0; i < instances.GetSize(); ++i)
    if (instances[i] == this) return;
  instances.Add(this);
}

void Creatures_G::RemoveFromStaticList() {
  for (long i = 0; i < instances.GetSize(); ++i) {
    if (instances[i] != this) continue;
    // The list shrinks, so an index obtained before this call may afterwards name another creature
    // or none.
    instances.Remove(i);
    // Fitted to what is left: the last removal frees the storage.
    instances.Minimize();
    return;
  }
}

// Hide and show calls must alternate: a second hide in a row would record every creature as
// already hidden, and the show that follows would bring none back. Sleeping creatures are off the
// list and stay untouched.
void Creatures_G::HideAllCreaturesForRtc(bool hide) {
  for (long i = 0; i < instances.GetSize(); ++i) {
    Creatures_G* c = instances[i];
    if (!c || c->IsPlayer()) continue;
    Node_K* n = c->NodePtr();
    if (!n) continue;
    if (hide) {
      // Taken before the node is hidden, since afterwards it would always read as hidden.
      c->HiddenBeforeRtc = c->NodeHidden() ? 1 : 0;
      n->Hide(true);
    } else if (!c->HiddenBeforeRtc) {
      n->UnHide(true);
    }
  }
}

// Game and life cycle.

bool Creatures_G::NodeHidden() const {
  // A creature without a node counts as not hidden.
  const Node_K* n = NodePtr();
  return n && (n->GetFlag() & Node_K::NF_HIDDEN);
}

void Creatures_G::SetPlayerNodeFloats() {
  if (Node_K* n = NodePtr(); n && IsPlayer()) n->SetSoundDistances(kPlayerNear, kPlayerFar);
}

// The mover's own object is asked first and the node's second; 0 means that neither gave a model.
uint32_t Creatures_G::ModelNameId() const {
  if (const auto* m = dynamic_cast<const ObjectThrow_K*>(mover_.GetPtr()))
    if (const Object_K* o = m->GetLodObject().GetPtr()) return o->GetName().id;
  if (const Node_K* n = NodePtr())
    if (const Object_K* o = n->GetObject()) return o->GetName().id;
  return 0;
}

void Creatures_G::RegisterWithGame(Game_KHdl& game) {
  AddToStaticList();
  if (MoveCache) MoveCache->SetGroup(static_cast<ActivableGroup_K>(8));
  BaseAgent_G::RegisterWithGame(game);
  AddLinkedObjects(1.0f);
  SetPlayerNodeFloats();
  if (auto* m = BoneManip.GetPtr()) m->Activate();
  const uint32_t id = ModelNameId();
  // An id of 0 is not searched for: a slot holding 0.0 has all bits clear and would pass for a
  // match.
  const int32_t found = id ? FindParameterBlock(id) : -1;
  if (found >= 0) {
    ParameterBase = found;
  } else if (id && !reportedMissingBlock_) {
    // Reported once a creature, however often it registers; ParameterBase keeps the value it had.
    reportedMissingBlock_ = true;
    ConsoleSink_K::PrintErrorString(0, "Creatures_G: no tunables block for model %u; block %d is read", id,
                                    ParameterBase);
  }
}

void Creatures_G::UnRegisterFromGame(Game_KHdl& game) {
  if (auto* m = BoneManip.GetPtr()) m->Deactivate();
  RemoveFromStaticList();
  // Deleting the linked agents needs the game, and freeing particles needs the node, so both come
  // before the base class unregisters.
  DeleteLinkedObjects();
  if (GameParticleMgr_G* fx = Particles()) {
    RegMessage_K from;
    from.node = NodePtr();
    if (from.node) fx->FreeParticlesFrom(from);
  }
  if (auto* d = WeaponBlurData.GetPtr()) d->Deactivate();
  BaseAgent_G::UnRegisterFromGame(game);
}

void Creatures_G::Reset() {
  BaseAgent_G::Reset();
  ActivateMessageBehaviors();
  LinkedObjectScale = 1.0f;
  SetPlayerNodeFloats();
  if (Node_K* n = NodePtr()) n->UnHide(true);
  if (MoveCache) MoveCache->UnHideNeededMesh();
}

void Creatures_G::UseNode(Node_KHdl& node) {
  // A player's skinned model gets the tail bone under its ground bone, once:
  // the skeleton keeps it when the node is used again.
  Node_K* n = node.GetPtr();
  const Object_K* model = n ? n->GetObject() : nullptr;
  if (IsPlayer() && model && (model->GetFlags() & kSkinnedModel))
    if (Skel_K* skel = ObjectThrow_K::SkeletonOfNode(n); skel && !skel->FindNodeByName(Name_K(kTailBone)))
      skel->InsertNode(Name_K(kTailBone), Name_K(kGroundBone));
  // Comes last so that the base class takes up a skeleton that already has its tail bone.
  BaseAgent_G::UseNode(node);
}

// Goes further than HideCreature: the behaviours stop too, and the creature leaves the static
// list, so loops over the creatures no longer meet it.
void Creatures_G::Sleep() {
  classFlags = (classFlags | kSleeping) & ~kNoSuspend;
  Suspend();
  if (Node_K* n = NodePtr()) n->Hide(true);
  RemoveLinkedObjects();
  KillParticlesOnNode();
  DeactivateAllBehaviors();
  RemoveFromStaticList();
}

void Creatures_G::WakeUp() {
  Reset();
  if (ObjectMove_K* m = mover_.GetPtr()) m->Reset();
  InitVars();
  // White undoes any tint the node's default colour was left with.
  if (Node_K* n = NodePtr())
    if (ObjectDatas_K* datas = n->GetObjectDatas()) datas->SetDfltColor(Color{1, 1, 1, 1});
  classFlags &= ~kSleeping;
  Restore();
  if (Node_K* n = NodePtr()) n->UnHide(true);
  UpdateLinkedObjects();
  // The removal has the last word: linked objects end up hidden and inactive, and each needs a new
  // AddLinkedObject to show again.
  RemoveLinkedObjects();
  SetPlayerNodeFloats();
  AddToStaticList();
}

// The creature stays in the static list with its behaviours still active, so it is still counted
// by GetAgentCount.
void Creatures_G::HideCreature() {
  classFlags &= ~kNoSuspend;
  Suspend();
  if (Node_K* n = NodePtr()) n->Hide(true);
  UpdateLinkedObjects();
  RemoveLinkedObjects();
  KillParticlesOnNode();
}

void Creatures_G::UnHideCreature() {
  Restore();
  if (Node_K* n = NodePtr()) n->UnHide(true);
  // Brings back only objects made active since, because HideCreature cleared the mark on those it
  // hid.
  UpdateLinkedObjects();
}

void Creatures_G::KillParticlesOnNode() {
  if (GameParticleMgr_G* fx = Particles())
    if (Node_K* n = NodePtr()) fx->KillParticleOnNode(n);
}

void Creatures_G::SetImpactSound() {
  SetSound(kImpactSound, kSoundFlags);
  // A draw of 0.5 gives a pitch of 0.95, so repeated hits do not sound identical.
  SetSoundPitchRatio(kImpactSound, 0.9f + 0.1f * Random());
  if (!(Random() > 0.5f)) return;
  SetSound(kImpactVoice, kSoundFlags);
  SetSoundPitchRatio(kImpactVoice, 0.9f + 0.1f * Random());
  // The voice follows the dialogue volume where it is set below the effects'.
  ScriptManager_G* sm = Scripts();
  if (!sm) return;
  const long effects = sm->GetCTFGameMgr().GetSfxVolume();
  const long dialog = sm->GetCTFGameMgr().GetDialogVolume();
  // With effects at 80 and dialogue at 40 the voice plays at 0.5. The first test also avoids a
  // division by zero when effects are muted.
  if (effects > 0 && dialog < effects)
    SetSoundVolumeFactor(kImpactVoice, static_cast<float>(dialog) / static_cast<float>(effects));
}

bool Creatures_G::MarkHandles() {
  BaseAgent_G::MarkHandles();
  if (Manipulator_K* b = BoneManip.GetPtr()) b->MarkHandles();
  if (Manipulator_K* d = WeaponBlurData.GetPtr()) d->MarkHandles();
  return true;
}

// Linked objects.

void Creatures_G::AddLinkedObject(long boneIndex, const Name_K& name) {
  Game_K* game = game_.GetPtr();
  if (!game) return;
  // Bone and name together identify an object: asking for the same pair again reactivates the
  // existing agent, while the same name on another bone makes a new one.
  for (long i = 0; i < LinkedObjects.GetSize(); ++i) {
    ObjectLinked_K& o = LinkedObjects[i];
    if (o.BoneIndex != boneIndex || o.Name.id != name.id) continue;
    o.Active = 1;
    if (Node_K* n = o.Node.GetPtr(); n && (n->GetFlag() & Node_K::NF_HIDDEN)) n->UnHide(true);
    return;
  }
  const Node_K* self = NodePtr();
  const Object_K* model = self ? self->GetObject() : nullptr;
  const auto* mover = dynamic_cast<const ObjectThrow_K*>(mover_.GetPtr());
  if (!model || !(model->GetFlags() & kSkinnedModel) || !mover) return;
  const auto* skel = dynamic_cast<const Skel_K*>(gCore->ClassMgr->GetPtr(mover->GetSkelObject()));
  BoneNode_K* bone = skel ? skel->GetBoneNode(boneIndex) : nullptr;
  if (!bone) return;
  const Agent_KHdl agent = game->CreateAgentForSystemObject(name, Name_K("Agent_K"), Node_KHdl(), kLinkedNodeFlags, 0);
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  ObjectLinked_K o;
  o.Agent = agent;
  o.Node = a->GetNode();
  // A raw pointer into the mover's skeleton, read at each placement, so the entry must not be used
  // after that skeleton is gone.
  o.Bone = bone;
  o.BoneIndex = static_cast<int32_t>(boneIndex);
  o.Name = name;
  o.Active = 1;
  LinkedObjects.Add(o);
  // It runs no behaviours, and shows only once the next update has placed it.
  a->classFlags = (a->classFlags & ~kNoSuspend) | kSleeping;
  a->Suspend();
  if (Node_K* n = o.Node.GetPtr()) {
    n->Hide(true);
    // Taken out of collision so that the held object does not bump into its carrier.
    n->DisableFlag(Node_K::NF_COLLIDABLE, false);
  }
}

void Creatures_G::AddLinkedObjects(float) {
  if (IsPlayer()) HideLinkedObjects();
}

// Leaves Active set, unlike RemoveLinkedObjects, so the next update shows the objects again once
// the creature itself is visible.
void Creatures_G::HideLinkedObjects() {
  for (long i = 0; i < LinkedObjects.GetSize(); ++i)
    if (Node_K* n = LinkedObjects[i].Node.GetPtr(); n && !(n->GetFlag() & Node_K::NF_HIDDEN)) n->Hide(true);
}

void Creatures_G::HideLinkedObject(const Name_K& name) {
  // Does not stop at the first match: the same object held on several bones goes from all of them.
  for (long i = 0; i < LinkedObjects.GetSize(); ++i) {
    ObjectLinked_K& o = LinkedObjects[i];
    if (o.Name.id != name.id) continue;
    if (Node_K* n = o.Node.GetPtr(); n && !(n->GetFlag() & Node_K::NF_HIDDEN)) n->Hide(true);
    o.Active = 0;
  }
}

void Creatures_G::RemoveLinkedObjects() {
  for (long i = 0; i < LinkedObjects.GetSize(); ++i) {
    ObjectLinked_K& o = LinkedObjects[i];
    if (Node_K* n = o.Node.GetPtr(); n && !(n->GetFlag() & Node_K::NF_HIDDEN)) n->Hide(true);
    o.Active = 0;
  }
}

void Creatures_G::DeleteLinkedObjects() {
  if (Game_K* g = game_.GetPtr())
    for (long i = 0; i < LinkedObjects.GetSize(); ++i) g->DeleteAgentOfSystemObject(LinkedObjects[i].Agent);
  // The records go even without a game, when no agent could be deleted.
  LinkedObjects.Empty();
}

void Creatures_G::UpdateLinkedObjects() {
  if (NodeHidden()) {
    HideLinkedObjects();
    return;
  }
  for (long i = 0; i < LinkedObjects.GetSize(); ++i) {
    ObjectLinked_K& o = LinkedObjects[i];
    if (o.Active) UpdateLinkedObject(o.Bone, o.Node.GetPtr(), o.Offset);
  }
}

void Creatures_G::UpdateLinkedObject(BoneNode_K* bone, Node_K* linked, const Vec3f& offset) {
  Node_K* self = NodePtr();
  const Mat4x4* boneMatrix = bone ? bone->GetWorldMatrixPtr() : nullptr;
  const Mat4x4* selfMatrix = self ? self->GetWorldMatrixPtr() : nullptr;
  if (!linked || !boneMatrix || !selfMatrix) return;
  // The floor is written back to the field; a scale of 0 would flatten the object's matrix.
  if (LinkedObjectScale < 0.001f) LinkedObjectScale = 0.001f;
  const Mat4x4& b = *boneMatrix;
  // The length of the bone matrix's first column is the bone's own scale. A column of 0, 2, 0
  // gives 2; with a link scale of 1 and a node scale of 1.5 the object is drawn at 3.
  const float column = Sqrt(b[0][0] * b[0][0] + b[1][0] * b[1][0] + b[2][0] * b[2][0]);
  const float scale = LinkedObjectScale * self->GetWorldScale() * column;
  // The bone's matrix is taken as relative to the creature's node, so the node's matrix has to be
  // applied to reach the world.
  const Mat4x4 m = *selfMatrix * b;
  const Quat r = self->GetRotInWorld() * Quat(b);
  // The offset is added after the transform, along the world's axes: it does not turn with the
  // bone or grow with the scale.
  linked->SetFromWorldTransRotScale(m.GetRow3(3) + offset, r, scale);
  auto* light = dynamic_cast<LodData_K*>(self->GetObjectDatas());
  if (light) light->CopyLightningData(self, linked);
  // This is where a newly linked object, created hidden, first appears, now that it has its place
  // and lighting.
  linked->UnHide(true);
  linked->Update();
  if (light) light->HeritReflectData(self, linked);
}
