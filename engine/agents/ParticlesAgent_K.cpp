/*
 * Drives the particle player of one node through a handle that may be null, so the methods that
 * call the player test it first. Init makes the player, UseNode gives it the node and leaves it
 * reset and inactive, and Resume, Replay or Restore set it going. Following works apart from
 * playback: Follow records a target as handles, and DoFollow resolves them afresh at each call and
 * moves the agent's own node there.
 */
#include "engine/agents/ParticlesAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Particles_K.h"

ABC_CategoryList ParticlesAgent_K::categories;

BaseObject_K* ParticlesAgent_K::NewObject() { return NewObjectOf<ParticlesAgent_K>(); }

void ParticlesAgent_K::InitClass() {
  Agent_K::InitClass();
  ParticlesAgent_K temp;
}

ParticlesAgent_K::ParticlesAgent_K() { classFlags |= PAF_MAKES_PLAYER; }

ParticlesAgent_K::~ParticlesAgent_K() = default;

// The player is made by class name through the class manager. Without PAF_MAKES_PLAYER or a class
// manager the handle stays null, and playback calls then do nothing.
void ParticlesAgent_K::Init() {
  Agent_K::Init();
  if ((classFlags & PAF_MAKES_PLAYER) && gCore->ClassMgr) player_ = gCore->ClassMgr->NewObject("SuperSpray_K");
}

bool ParticlesAgent_K::MarkHandles() {
  if (!Agent_K::MarkHandles()) return false;
  if (PlayParticles_K* p = player_.GetPtr()) p->MarkHandles();
  return true;
}

void ParticlesAgent_K::Suspend() {
  // Either flag leaves the player running through a suspension. PAF_NEVER_SUSPENDED is set by
  // UseNode, from the emitters of the node's particle object.
  if (classFlags & (PAF_KEEP_PLAYER_ON_SUSPEND | PAF_NEVER_SUSPENDED)) return;
  if (PlayParticles_K* p = player_.GetPtr()) p->Deactivate();
}

void ParticlesAgent_K::Restore() {
  if (classFlags & PAF_NO_PLAYER_ON_RESTORE) return;
  if (PlayParticles_K* p = player_.GetPtr()) p->Activate();
}

void ParticlesAgent_K::Reset() {
  Agent_K::Reset();
  if (PlayParticles_K* p = player_.GetPtr()) {
    p->Reset();
    // Deactivated after its reset, so a fresh or reset effect emits nothing until it is asked to.
    p->Deactivate();
  }
}

void ParticlesAgent_K::UseNode(Node_KHdl& node) {
  Agent_K::UseNode(node);
  if (PlayParticles_K* p = player_.GetPtr()) p->SetNode(node);
  const Node_K* n = node.GetPtr();
  // A node without an object, or with an object of another class, gives null here and leaves the
  // class flags as they are.
  const auto* particles = n ? dynamic_cast<const Particles_K*>(n->GetObject()) : nullptr;
  if (particles && particles->HasEmittersFlag(ParticlesEle_K::PEF_NEVER_SUSPENDED)) classFlags |= PAF_NEVER_SUSPENDED;
  // Comes last, so that the player is reset with its new node already set.
  Reset();
}

void ParticlesAgent_K::RegisterWithGame(Game_KHdl& game) {
  Agent_K::RegisterWithGame(game);
  // The same call with false in UnRegisterFromGame withdraws the player; a null game handle skips
  // both.
  if (SceneGames_K* g = game.IsNull() ? nullptr : SceneGames_K::Get()) g->DeclareParticlesManipulator(game, player_, true);
}

void ParticlesAgent_K::UnRegisterFromGame(Game_KHdl& game) {
  Agent_K::UnRegisterFromGame(game);
  if (SceneGames_K* g = game.IsNull() ? nullptr : SceneGames_K::Get()) g->DeclareParticlesManipulator(game, player_, false);
}

void ParticlesAgent_K::Pause() {
  if (PlayParticles_K* p = player_.GetPtr()) p->Pause();
}

bool ParticlesAgent_K::IsPaused() const {
  const PlayParticles_K* p = player_.GetPtr();
  // An agent without a player counts as not paused.
  return p && p->IsRunning() == 0;
}

void ParticlesAgent_K::Resume() {
  // Reset and Suspend leave the player inactive, so it is activated before it resumes. With
  // PAF_NO_PLAYER_ON_RESTORE set, Restore does nothing and only the player's own Resume is called.
  Restore();
  if (PlayParticles_K* p = player_.GetPtr()) p->Resume();
  DoFollow();
}

void ParticlesAgent_K::Replay() {
  Restore();
  if (PlayParticles_K* p = player_.GetPtr()) p->Replay();
  DoFollow();
}

float ParticlesAgent_K::GetEmitRange(long emitter) const {
  PlayParticles_K* p = player_.GetPtr();
  return p ? p->GetEmitRange(emitter) : 0.0f;
}

const Name_K& ParticlesAgent_K::GetParticlesName() const {
  // Static because the method returns a reference, which must outlive the call.
  static const Name_K none;
  const Node_K* n = node_.GetPtr();
  const Object_K* o = n ? n->GetObject() : nullptr;
  return o ? o->GetName() : none;
}

void ParticlesAgent_K::Follow(Node_K* node, Skel_K* skel, long bone) {
  if (!node) {
    FollowNode = Node_KHdl();
    return;
  }
  FollowNode = node->GetNodeHdl();
  // Cleared first, so that a bone followed earlier is not kept when the new arguments name none.
  // With 12 bone nodes, indices 0 to 11 are accepted; 12 or -1 falls back to following the node
  // itself.
  FollowSkel = Skel_KHdl();
  if (skel && bone >= 0 && bone < skel->GetNbNodes() && skel->GetBoneNode(bone)) {
    FollowSkel = Skel_KHdl(skel->GetHandle());
    FollowBone = bone;
  }
  // Places the node at once, without waiting for the next DoFollow.
  DoFollow();
}

void ParticlesAgent_K::DoFollow() {
  const Node_K* target = FollowNode.GetPtr();
  Node_K* own = node_.GetPtr();
  // A target that no longer resolves leaves the node where it was last placed.
  if (!target || !own) return;
  const auto* skel = dynamic_cast<const Skel_K*>(gCore->ClassMgr ? gCore->ClassMgr->GetPtr(FollowSkel) : nullptr);
  const BoneNode_K* bone = skel ? skel->GetBoneNode(FollowBone) : nullptr;
  if (bone && bone->GetWorldMatrixPtr()) {
    // The bone's matrix is taken as relative to the followed node. Without rotation or scale, a
    // node at (10, 0, 0) and a bone at (0, 2, 0) place the effect at (10, 2, 0).
    const Mat4x4 m = target->GetWorldMatrix() * *bone->GetWorldMatrixPtr();
    own->SetFromWorldTransRot(m.GetRow3(3), target->GetRotInWorld() * bone->GetRotInWorld());
  } else {
    own->SetFromWorldTransRot(target->GetWorldTranslation(), target->GetRotInWorld());
  }
  own->Update();
}

// Does not stop following: while a target is set, the next DoFollow overwrites this position.
void ParticlesAgent_K::SetPos(const Vec3f& position) {
  if (Node_K* n = node_.GetPtr()) {
    n->SetFromWorldTrans(position);
    n->Update();
  }
}

void ParticlesAgent_K::SetPosAndRot(const Vec3f& position, const Quat& rotation) {
  if (Node_K* n = node_.GetPtr()) {
    n->SetFromWorldTransRot(position, rotation);
    n->Update();
  }
}
