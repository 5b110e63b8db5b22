/*
 * Moves a game's registered objects, reports contacts between skeletons and puts to sleep what no
 * view needs. The registry stores handles beside raw pointers and drops the dead ones before each
 * pass. Its Update takes each active mover, or each piece of one, through the collision steps,
 * then chains skeleton contacts into messages for the agents. The clipper's Update first applies
 * queued requests, then restores or suspends agents by distance and view. Movers and particle
 * players added or removed while Busy() holds are queued, so that the lists being walked keep
 * their shape.
 */
#include "engine/agents/ObjectsGame_K.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/ObjectsMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/FrustrumPlane_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/PlayParticles_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "engine/agents/MoverFlags_K.h"

namespace {

using mover_flags_k::kNodeDrawn;
using mover_flags_k::kZoneExcluded;
using mover_flags_k::kZoneRequired;

// The update groups of the registry and the clipper.
constexpr ActivableGroup_K kRegistryGroup = static_cast<ActivableGroup_K>(11);
constexpr ActivableGroup_K kClipperGroup = static_cast<ActivableGroup_K>(15);
constexpr ActivableGroup_K kInitGroup = static_cast<ActivableGroup_K>(10);

// Mover flags read here.
constexpr uint64_t kMoverVolumes = MoverLow(0x2000);
// A breaking object that is still whole carries the second of these bits, so AddGameObject must
// not apply this test to movers with several pieces.
constexpr uint64_t kMoverNotRegistered = MoverLow(0x1) | MoverLow(0x2);
constexpr uint64_t kMoverPlayer = MoverLow(0x8);
constexpr uint64_t kMoverGroundZone = MoverLow(0x7FFC00);
constexpr uint64_t kMoverFrozen = MoverHigh(0x80000);

// Agent class flags that keep an agent out of the clipping.
constexpr uint32_t kNotClipped = AnimatedAgent_K::AF_KEEP_PLAYER_ON_SUSPEND | AnimatedAgent_K::AF_NO_PLAYER_ON_RESTORE;

// Bone flags of the skeleton contacts.
constexpr uint32_t kBoneNoContact = 0x20;
constexpr uint32_t kBoneActive = 0x80;

// The object behind a handle while it is the one the pointer was taken for.
// Asked of every record each frame, so the table is read in place.
template <class T>
bool Lives(const BaseObject_KHdl& h, const T* p) {
  // A handle that leads nowhere, or to a different object, fails the comparison. The answer holds
  // only until other code gets a chance to destroy the object.
  return p && gCore->ClassMgr && gCore->ClassMgr->GetPtr(h) == static_cast<const BaseObject_K*>(p);
}

template <class List>
long FindHeld(const List& list, const BaseObject_KHdl& h) {
  for (long i = 0; i < list.GetSize(); ++i)
    if (list[i].hdl == h) return i;
  return -1;
}

}  // namespace

// ObjectGame_K

void ObjectGame_K::Init() {
  Manipulator_K::Init();
  SetGroup(kInitGroup);
  // With no viewports assigned the clipper gathers no views, and so finds nothing in sight.
  nbVp = 0;
  firstVp = -1;
}

World_K* ObjectGame_K::GameWorld() const {
  SceneGames_K* games = SceneGames_K::Get();
  return games ? games->GetWorld(game_).GetPtr() : nullptr;
}

void ObjectGame_K::ActionOnActivate() {
  if (World_K* w = GameWorld()) w->ActionOnActivate();
}

void ObjectGame_K::ActionOnDeactivate() {
  if (World_K* w = GameWorld()) w->ActionOnDeactivate();
}

// ObjectsGame_K: registration

BaseObject_K* ObjectsGame_K::NewObject() { return NewObjectOf<ObjectsGame_K>(); }

ObjectsGame_K::~ObjectsGame_K() = default;

void ObjectsGame_K::Init() {
  ObjectGame_K::Init();
  SetGroup(kRegistryGroup);
  updating = 0;
  clipping = 0;
}

long ObjectsGame_K::FindMover(const BaseObject_KHdl& h) const {
  for (long i = 0; i < movers_.GetSize(); ++i)
    if (movers_[i].moverHdl == h) return i;
  return -1;
}

long ObjectsGame_K::FindParticles(const BaseObject_KHdl& h) const {
  for (long i = 0; i < particles_.GetSize(); ++i)
    if (particles_[i].playerHdl == h) return i;
  return -1;
}

// Keeps the list in falling group order, a new record going behind those of its own group. Adding
// group 7 to 9, 7, 7, 3 stops at index 3 and gives 9, 7, 7, 7, 3. UpdateObject walks from the end,
// so it runs 3 first, then the new 7.
void ObjectsGame_K::InsertByGroup(const ObjectsGameMover_K& record) {
  const long group = record.mover->GetGroup();
  long at = 0;
  while (at < movers_.GetSize() && movers_[at].mover->GetGroup() >= group) ++at;
  movers_.Add(record);
  // The added copy only makes room. The tail is shifted starting from the end, so that no record
  // is overwritten before it has been copied.
  for (long i = movers_.GetSize() - 1; i > at; --i) movers_[i] = movers_[i - 1];
  movers_[at] = record;
}

void ObjectsGame_K::AddGameObject(const ObjectMove_KHdl& moverHdl) {
  if (Busy()) {
    pendingAdds_.Add(moverHdl);
    return;
  }
  ObjectMove_K* mover = moverHdl.GetPtr();
  if (!mover || FindMover(moverHdl) >= 0) return;
  // Comes before the registration test, so a mover turned away for its flags still has its volume
  // put in the world. In an inactive game, ActionOnActivate does this later for the listed movers.
  if (IsActive() && mover->HasFlag(kMoverVolumes))
    if (World_K* w = GameWorld()) mover->UpdateCollisionVolume(w, true);
  // A multi-piece mover keeps the low bits of its own word: its pieces'
  // steps clear their copies, never the mover's.
  auto* pieces = dynamic_cast<ObjectsMove_K*>(mover);
  if (!pieces && mover->HasFlag(kMoverNotRegistered)) return;
  ObjectsGameMover_K r;
  r.moverHdl = moverHdl;
  r.mover = mover;
  r.pieces = pieces;
  // Node, agent and name are looked up once here so that the frame loops can work from plain
  // pointers; Refresh clears the ones whose object has gone.
  r.nodeHdl = mover->GetNode(0);
  r.node = r.nodeHdl.GetPtr();
  if (r.node) {
    r.agentHdl = r.node->GetAgent();
    r.agent = r.agentHdl.GetPtr();
    r.nameId = r.node->GetName().id;
  }
  InsertByGroup(r);
}

void ObjectsGame_K::AddGamePlayerObject(const ObjectMove_KHdl& mover) {
  // The player flag is set at once, even if the add itself was only queued, so the clipper already
  // leaves the mover alone in the first frame it is listed.
  AddGameObject(mover);
  if (ObjectMove_K* m = mover.GetPtr()) m->EnableFlag(kMoverPlayer);
}

void ObjectsGame_K::RemoveGameObject(const ObjectMove_KHdl& mover) {
  if (Busy()) {
    pendingRemoves_.Add(mover);
    return;
  }
  const long i = FindMover(mover);
  // A mover that is not listed is not deactivated either, so removing one twice has no further
  // effect.
  if (i < 0) return;
  movers_.Remove(i);
  if (ObjectMove_K* m = mover.GetPtr()) m->Deactivate();
}

void ObjectsGame_K::AddGamePlayAnim(const PlayAnim_KHdl& anim) {
  PlayAnim_K* p = anim.GetPtr();
  if (!p || FindHeld(anims_, anim) >= 0) return;
  anims_.Add(Held_K<PlayAnim_K>{anim, p});
  // UpdateSkelCollision adds at most one entry per animation to each of these lists, so reserving
  // here spares it from growing them during the frame.
  const long n = anims_.GetSize();
  skels_.SetReserve(n);
  skelNodes_.SetReserve(n);
  skelAgents_.SetReserve(n);
}

void ObjectsGame_K::RemoveGamePlayAnim(const PlayAnim_KHdl& anim) {
  const long i = FindHeld(anims_, anim);
  if (i < 0) return;
  anims_.Remove(i);
  if (PlayAnim_K* p = anim.GetPtr()) p->Deactivate();
}

void ObjectsGame_K::AddGameNode(const BaseObject_KHdl& node) {
  Node_K* n = Node_KHdl(node).GetPtr();
  if (!n || FindHeld(nodes_, node) >= 0) return;
  nodes_.Add(Held_K<Node_K>{node, n});
}

void ObjectsGame_K::RemoveGameNode(const BaseObject_KHdl& node) {
  const long i = FindHeld(nodes_, node);
  if (i >= 0) nodes_.Remove(i);
}

void ObjectsGame_K::AddGamePlayParticles(const PlayParticles_KHdl& player) {
  if (Busy()) {
    pendingParticleAdds_.Add(player);
    return;
  }
  Manipulator_K* p = player.GetPtr();
  if (!p || FindParticles(player) >= 0) return;
  PlayParticlesGame_K r;
  r.playerHdl = player;
  r.player = p;
  // A player of another kind is listed without node or agent. The clipper then passes over it,
  // while Reset and ActionOnDeactivate still reach it.
  if (const auto* effect = dynamic_cast<const PlayParticles_K*>(p)) {
    r.nodeHdl = effect->GetNodeHdl();
    r.node = r.nodeHdl.GetPtr();
    if (r.node) {
      r.agentHdl = r.node->GetAgent();
      r.agent = r.agentHdl.GetPtr();
      r.object = r.node->GetObject();
      if (r.object) r.nameId = r.object->GetName().id;
    }
  }
  particles_.Add(r);
}

void ObjectsGame_K::RemoveGamePlayParticles(const PlayParticles_KHdl& player) {
  if (Busy()) {
    pendingParticleRemoves_.Add(player);
    return;
  }
  const long i = FindParticles(player);
  if (i < 0) return;
  particles_.Remove(i);
  if (Manipulator_K* p = player.GetPtr()) p->Deactivate();
}

void ObjectsGame_K::UpdateBuffer() {
  // Each list is taken whole first: what the calls below ask for lands in
  // the lists of the next frame.
  PendingList adds = static_cast<PendingList&&>(pendingAdds_);
  PendingList particleAdds = static_cast<PendingList&&>(pendingParticleAdds_);
  for (long i = 0; i < adds.GetSize(); ++i) AddGameObject(ObjectMove_KHdl(adds[i]));
  for (long i = 0; i < particleAdds.GetSize(); ++i) AddGamePlayParticles(PlayParticles_KHdl(particleAdds[i]));
  // Removes follow adds, so an object named in both lists ends up unregistered, whichever request
  // was made first.
  PendingList removes = static_cast<PendingList&&>(pendingRemoves_);
  PendingList particleRemoves = static_cast<PendingList&&>(pendingParticleRemoves_);
  for (long i = 0; i < removes.GetSize(); ++i) RemoveGameObject(ObjectMove_KHdl(removes[i]));
  for (long i = 0; i < particleRemoves.GetSize(); ++i)
    RemoveGamePlayParticles(PlayParticles_KHdl(particleRemoves[i]));
}

// False means that record i is gone and the index no longer stands for the same mover. A dead node
// or agent only clears its pointer, and the mover stays listed.
bool ObjectsGame_K::Refresh(long i) {
  ObjectsGameMover_K& r = movers_[i];
  if (!Lives(r.moverHdl, r.mover)) {
    movers_.Remove(i);
    return false;
  }
  if (!Lives(r.nodeHdl, r.node)) r.node = nullptr;
  if (r.agent && !Lives(r.agentHdl, r.agent)) r.agent = nullptr;
  return true;
}

// Each list is walked from its end, so that removing a record does not disturb the indices still
// to be visited. Passing false leaves the mover list unchecked.
void ObjectsGame_K::DropDead(bool movers) {
  if (movers)
    for (long i = movers_.GetSize() - 1; i >= 0; --i) Refresh(i);
  for (long i = particles_.GetSize() - 1; i >= 0; --i) {
    PlayParticlesGame_K& r = particles_[i];
    if (!Lives(r.playerHdl, r.player)) {
      particles_.Remove(i);
      continue;
    }
    if (!Lives(r.nodeHdl, r.node)) r.node = nullptr;
    if (!Lives(r.agentHdl, r.agent)) r.agent = nullptr;
  }
  for (long i = anims_.GetSize() - 1; i >= 0; --i)
    if (!Lives(anims_[i].hdl, anims_[i].ptr)) anims_.Remove(i);
  for (long i = nodes_.GetSize() - 1; i >= 0; --i)
    if (!Lives(nodes_[i].hdl, nodes_[i].ptr)) nodes_.Remove(i);
}

// ObjectsGame_K: the game's life

void ObjectsGame_K::Reset() {
  // Needed first, because the loops below call straight through the stored pointers.
  DropDead();
  for (long i = 0; i < particles_.GetSize(); ++i) particles_[i].player->Reset();
  for (long i = 0; i < anims_.GetSize(); ++i) anims_[i].ptr->Reset();
  World_K* world = GameWorld();
  for (long i = 0; i < movers_.GetSize(); ++i) {
    ObjectMove_K* m = movers_[i].mover;
    m->Reset();
    if (IsActive() && world && m->HasFlag(kMoverVolumes)) m->UpdateCollisionVolume(world, true);
  }
}

void ObjectsGame_K::ActionOnActivate() {
  ObjectGame_K::ActionOnActivate();
  DropDead();
  World_K* world = GameWorld();
  if (!world) return;
  for (long i = 0; i < movers_.GetSize(); ++i)
    if (movers_[i].mover->HasFlag(kMoverVolumes)) movers_[i].mover->UpdateCollisionVolume(world, true);
}

void ObjectsGame_K::ActionOnDeactivate() {
  ObjectGame_K::ActionOnDeactivate();
  DropDead();
  // The objects are stopped but stay listed. ActionOnActivate later puts the movers' volumes back
  // and does not activate the movers itself.
  for (long i = 0; i < movers_.GetSize(); ++i) movers_[i].mover->Deactivate();
  for (long i = 0; i < particles_.GetSize(); ++i) particles_[i].player->Deactivate();
  for (long i = 0; i < anims_.GetSize(); ++i) anims_[i].ptr->Deactivate();
}

bool ObjectsGame_K::MarkHandles() {
  if (!ObjectGame_K::MarkHandles()) return false;
  // Nothing is marked through the registry: its objects live by their
  // owners, and a record whose object went is dropped.
  return true;
}

void ObjectsGame_K::Update(float dt) {
  // Raised around both passes, since a mover's step or an agent's reaction to a message may ask to
  // add or remove objects while the lists are being walked.
  updating = 1;
  UpdateObject(dt);
  UpdateSkelCollision();
  updating = 0;
}

// The mover loop

void ObjectsGame_K::UpdateObject(float dt) {
  World_K* world = GameWorld();
  if (!world) return;
  DropDead();
  // One buffer and one zone serve all movers in turn. They are flushed and set up again for each
  // mover or piece, so that no result of the one before carries over.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
  zone.SetWorld(world);
  // Lowest update group first; within a group the newest first.
  for (long i = movers_.GetSize() - 1; i >= 0; --i) {
    ObjectsGameMover_K& r = movers_[i];
    ObjectMove_K* m = r.mover;
    if (!m->IsActive()) continue;
    if (r.pieces) {
      MovePieces(*r.pieces, world, zone, entries, dt);
      continue;
    }
    const Vec3f pos = m->GetPos(0);
    Vec3f newPos, dir;
    // A frozen mover still goes through every step, but its new position is worked out with a zero
    // time step. The later steps receive the real dt.
    m->ComputeNewPos(pos, newPos, dir, m->HasFlag(kMoverFrozen) ? 0.0f : dt, 0);
    Vec3f aim = newPos + dir;
    // Starts the stretch in which the mover's own collision is off, which RestoreCollision ends
    // below. The zone query lies inside it, and the two calls must stay paired.
    m->DisableCollision(world, dt, 0);
    zone.Flush();
    zone.Init(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
    if (m->HasFlag(kMoverGroundZone)) {
      // The box covers the whole move in x and z with a margin of 1 on each side; height is not
      // limited. Going from x 2, z 5 to x 4, z 3 gives lo (1, 2) and hi (5, 6).
      const Vec2f lo(std::min(pos.x, newPos.x) - 1.0f, std::min(pos.z, newPos.z) - 1.0f);
      const Vec2f hi(std::max(pos.x, newPos.x) + 1.0f, std::max(pos.z, newPos.z) + 1.0f);
      world->GetCollisionZone(zone, lo, hi, kZoneRequired, kZoneExcluded);
    }
    m->BeforeUpdateCollision(zone, pos);
    m->UpdateCollision(zone, pos, newPos, aim, dir, dt, 0);
    m->Update(zone, pos, newPos, aim, dt, 0);
    // Asked again because the steps above may have destroyed the node after DropDead checked it.
    if (Lives(r.nodeHdl, r.node)) r.node->Update();
    m->UpdateShadow(zone, dt, 0);
    m->RestoreCollision(zone, 0);
  }
  zone.Flush();
}

// The same steps, once for each piece in use, with the piece's index. A
// piece that its collision step ends takes no further step.
void ObjectsGame_K::MovePieces(ObjectsMove_K& m, World_K* world, SeadZone_K& zone, SeadZoneData_K* entries,
                               float dt) {
  const float t = m.HasFlag(kMoverFrozen) ? 0.0f : dt;
  // The next piece is looked up only after this one's steps, when k itself may already have been
  // freed.
  for (long k = m.FirstPieceInUse(); k >= 0; k = m.NextPieceInUse(k)) {
    const Vec3f pos = m.GetPos(k);
    Vec3f newPos, dir;
    m.ComputeNewPos(pos, newPos, dir, t, k);
    Vec3f aim = newPos + dir;
    m.DisableCollision(world, dt, k);
    zone.Flush();
    zone.Init(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
    if (m.HasFlag(kMoverGroundZone)) {
      const Vec2f lo(std::min(pos.x, newPos.x) - 1.0f, std::min(pos.z, newPos.z) - 1.0f);
      const Vec2f hi(std::max(pos.x, newPos.x) + 1.0f, std::max(pos.z, newPos.z) + 1.0f);
      world->GetCollisionZone(zone, lo, hi, kZoneRequired, kZoneExcluded);
    }
    m.BeforeUpdateCollision(zone, pos);
    m.UpdateCollision(zone, pos, newPos, aim, dir, dt, k);
    if (m.IsPieceInUse(k)) {
      m.Update(zone, pos, newPos, aim, dt, k);
      if (Node_K* n = m.GetPieceNode(k)) n->Update();
      m.UpdateShadow(zone, dt, k);
    }
    // Also runs for a piece that has just ended, so that the collision switched off before the
    // query does not stay off.
    m.RestoreCollision(zone, k);
  }
}

// Skeleton contacts

long ObjectsGame_K::GetCollisionSkelMsg(DynArray_K<SphereColBone_K, 8, 1, 1, 4>& a,
                                        DynArray_K<SphereColBone_K, 8, 1, 1, 4>& b, const Mat4x4& relative,
                                        SkelMessage_K* out) {
  // Everything is compared in the node space of a: its bone matrices lead there directly, while
  // relative first brings b's node space into it. In a result a is the hit side and b the hitting
  // side, whichever is active, and UpdateSkelCollision assigns the real roles.
  long n = 0;
  for (long i = 0; i < a.GetSize(); ++i) {
    BoneNode_K* boneA = a[i].bone;
    if (!boneA || (boneA->GetBoneFlag() & kBoneNoContact)) continue;
    const Sphere_K sa = *boneA->GetWorldMatrixPtr() * a[i].sphere;
    const uint8_t activeA = (boneA->GetBoneFlag() & kBoneActive) ? 1 : 0;
    for (long j = 0; j < b.GetSize(); ++j) {
      BoneNode_K* boneB = b[j].bone;
      if (!boneB || (boneB->GetBoneFlag() & kBoneNoContact)) continue;
      const Sphere_K sb = (relative * *boneB->GetWorldMatrixPtr()) * b[j].sphere;
      const float reach = sa.radius + sb.radius;
      // Squares are compared to avoid a root. Spheres that only touch do not count: radii 1 and 2
      // at distance 3 give 9 >= 9 and are skipped.
      if ((sa.center - sb.center).GetNorm2() >= reach * reach) continue;
      // The caller's array is full, so the remaining overlaps of this pair of skeletons go
      // unreported.
      if (n == kMaxSkelResults) return n;
      SkelMessage_K& r = out[n++];
      r.hitSphere = static_cast<int32_t>(i);
      r.hittingSphere = static_cast<int32_t>(j);
      r.hitActive = activeA;
      r.hittingActive = (boneB->GetBoneFlag() & kBoneActive) ? 1 : 0;
      r.hitId = static_cast<int32_t>(a[i].name.id);
      r.hittingId = static_cast<int32_t>(b[j].name.id);
      r.hitBone = boneA;
      r.hittingBone = boneB;
    }
  }
  return n;
}

// Appends to the message array shared through the animation manager and links the entry to its
// chain by index. Both first and last must start at -1. With 5 messages stored, two pushes give
// first 5 and last 6, and entry 5 points to 6. False means that nothing was stored and the chain
// is unchanged.
bool ObjectsGame_K::PushSkelMessage(const SkelMessage_K& m, long& first, long& last) {
  AnimationManager_K* mgr = gCore->AnimationMgr;
  SkelMessage_K* list = mgr ? mgr->GetSkelMessage() : nullptr;
  int32_t* count = mgr ? mgr->GetSkelMessageNb() : nullptr;
  if (!list || !count) return false;
  if (*count < 0 || *count >= AnimationManager_K::MAX_SKELMSG_ARRAY_SIZE) {
    // Remembering the frame keeps the error to one line per frame, however many contacts are
    // refused.
    if (fullReportFrame_ != gCore->FrameCount) {
      fullReportFrame_ = gCore->FrameCount;
      ConsoleSink_K::PrintErrorString(0, "ObjectsGame_K: %ld skeleton messages in one frame; further contacts are dropped",
                                  AnimationManager_K::MAX_SKELMSG_ARRAY_SIZE);
    }
    return false;
  }
  const long at = (*count)++;
  list[at] = m;
  // Zero ends a chain. It cannot be mistaken for a link, since a successor always has a higher
  // index than the entry before it.
  list[at].next = 0;
  if (first < 0)
    first = at;
  else
    list[last].next = static_cast<int32_t>(at);
  last = at;
  return true;
}

void ObjectsGame_K::UpdateSkelCollision() {
  DropDead();
  // These three lists are filled together, so index j means the same player in each. They hold
  // only the players that pass the tests below.
  skels_.Empty();
  skelNodes_.Empty();
  skelAgents_.Empty();
  SkelMessage_K results[kMaxSkelResults];
  for (long p = 0; p < anims_.GetSize(); ++p) {
    PlayAnim_K* player = anims_[p].ptr;
    if (!player->IsActive()) continue;
    Node_K* node = player->GetNode().GetPtr();
    auto* agent = node ? dynamic_cast<AnimatedAgent_K*>(AgentHdl_K<ABC_Agent>(node->GetAgent()).GetPtr()) : nullptr;
    if (!agent || !(agent->classFlags & AnimatedAgent_K::AF_SKEL_COLLISION)) continue;
    auto* skel = gCore->ClassMgr ? dynamic_cast<Skel_K*>(gCore->ClassMgr->GetPtr(player->GetSkel())) : nullptr;
    if (!skel || skel->GetContactSpheres().GetSize() < 1) continue;
    skels_.Add(skel);
    skelNodes_.Add(node);
    skelAgents_.Add(agent);
    const Object_K* object = node->GetObject();
    const Sphere_K bound = object ? node->GetWorldMatrix() * object->GetBSphere() : node->GetWorldSphere();
    // Each newcomer is compared with those accepted before it, so a pair is tested once: a third
    // skeleton meets the second, then the first. The bounding spheres rule out distant pairs
    // before any bones are compared.
    for (long j = skels_.GetSize() - 2; j >= 0; --j) {
      Node_K* other = skelNodes_[j];
      const Object_K* otherObject = other->GetObject();
      const Sphere_K otherBound =
          otherObject ? other->GetWorldMatrix() * otherObject->GetBSphere() : other->GetWorldSphere();
      const float reach = bound.radius + otherBound.radius;
      if ((bound.center - otherBound.center).GetNorm2() >= reach * reach) continue;
      // Goes from the other node's space through the world into this node's space, which lets the
      // earlier skeleton act as list b.
      const Mat4x4 relative = node->GetInverseWorldMatrix() * other->GetWorldMatrix();
      const long n = GetCollisionSkelMsg(skel->GetContactSpheres(), skels_[j]->GetContactSpheres(), relative, results);
      AnimatedAgent_K* otherAgent = skelAgents_[j];
      // One chain for each sender. Their entries may alternate in the shared array, such as 5 and
      // 7 for one and 6 and 8 for the other, which is why they are linked by index.
      long mineFirst = -1, mineLast = -1, otherFirst = -1, otherLast = -1;
      for (long k = 0; k < n; ++k) {
        const SkelMessage_K& hit = results[k];
        // A contact active on both sides makes two messages, one from each agent; one active on
        // neither side makes none.
        if (hit.hitActive) {
          // The new skeleton's sphere a hit the other's sphere b.
          SkelMessage_K m;
          m.hitSphere = hit.hittingSphere;
          m.hittingSphere = hit.hitSphere;
          m.hitActive = hit.hittingActive;
          m.hittingActive = 1;
          m.hitId = hit.hittingId;
          m.hittingId = hit.hitId;
          m.hittingName = object ? object->GetName() : Name_K();
          m.hitSkel = skels_[j];
          m.hittingSkel = skel;
          m.hitBone = hit.hittingBone;
          m.hittingBone = hit.hitBone;
          m.sender = agent;
          PushSkelMessage(m, mineFirst, mineLast);
        }
        if (hit.hittingActive) {
          SkelMessage_K m;
          // The result already has the new skeleton as the hit side, so the fields are copied
          // without the swap made above.
          m.hitSphere = hit.hitSphere;
          m.hittingSphere = hit.hittingSphere;
          m.hitActive = hit.hitActive;
          m.hittingActive = 1;
          m.hitId = hit.hitId;
          m.hittingId = hit.hittingId;
          m.hittingName = otherObject ? otherObject->GetName() : Name_K();
          m.hitSkel = skel;
          m.hittingSkel = skels_[j];
          m.hitBone = hit.hitBone;
          m.hittingBone = hit.hittingBone;
          m.sender = otherAgent;
          PushSkelMessage(m, otherFirst, otherLast);
        }
      }
      int id = 0;
      // Sending waits until all contacts of the pair are stored, so the receiver finds a complete
      // chain. The message carries the index of its first entry as a float, which is exact for
      // whole numbers up to 2^24.
      if (mineFirst >= 0) {
        if (!agent->GetCollisionMessageAction(id)) id = AnimatedAgent_K::kDefaultCollisionAction;
        agent->Send(id, otherAgent, static_cast<float>(mineFirst));
      }
      if (otherFirst >= 0) {
        if (!otherAgent->GetCollisionMessageAction(id)) id = AnimatedAgent_K::kDefaultCollisionAction;
        otherAgent->Send(id, agent, static_cast<float>(otherFirst));
      }
    }
  }
}

// ObjectsGameClip_K

namespace {

// What the clipper takes of one viewport of its game.
struct ClipView_K {
  const Frustrum_K* frustum = nullptr;
  Mat4x4 view{};
  float invDTang = 0.0f;
};

// The world sphere in the view's space; true when the frustum holds it.
bool InView(const ClipView_K& v, const Sphere_K& world, float& sqrDist) {
  const Sphere_K s(v.view.TransformPoint(world.center), world.radius);
  // Set before the frustum test, so the squared distance is filled in even when the result is
  // false.
  sqrDist = s.center.GetNorm2();
  unsigned long flags = 0;
  return SphereVsFrustrum(*v.frustum, s, flags);
}

// The views' matrices four to a group, lane k of group g holding view
// 4g + k, so that a point goes into every view at once. Each lane sums as
// Mat4x4::TransformPoint and Vec3f::GetNorm2 do, so the results are theirs
// to the bit.
struct ClipLanes_K {
  // Rounded up so that a partly filled group still has its place: 5 viewports need 2 groups.
  static constexpr long kGroups = (Renderer_K::kViewports + 3) / 4;
  __m128 m[kGroups][4][3];
  long groups = 0;

  ClipLanes_K(const ClipView_K* views, long n) {
    groups = (n + 3) / 4;
    for (long g = 0; g < groups; ++g)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
          // Lanes without a view keep a zero matrix. It sends each point to distance 0, which
          // would pass as near, so Transform has to mask those lanes out.
          float lane[4] = {0, 0, 0, 0};
          for (long k = 0; k < 4 && 4 * g + k < n; ++k) lane[k] = views[4 * g + k].view.m[r][c];
          m[g][r][c] = _mm_loadu_ps(lane);
        }
  }

  // The point in the views of group g; the mask of the lanes (views below
  // n) whose squared view distance is below `within`.
  int Transform(long g, long n, const Vec3f& p, float within, __m128 v[3]) const {
    const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
    for (int c = 0; c < 3; ++c)
      v[c] = _mm_add_ps(
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, m[g][0][c]), _mm_mul_ps(py, m[g][1][c])), _mm_mul_ps(pz, m[g][2][c])),
          m[g][3][c]);
    const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v[0], v[0]), _mm_mul_ps(v[1], v[1])), _mm_mul_ps(v[2], v[2]));
    // Not-a-number compares false, as the scalar test does.
    const int near = _mm_movemask_ps(_mm_cmplt_ps(d2, _mm_set1_ps(within)));
    // With 6 views, group 1 has 2 left, and the mask (1 << 2) - 1 = 3 keeps lanes 0 and 1. A full
    // group needs no mask.
    const long left = n - 4 * g;
    return left >= 4 ? near : near & ((1 << left) - 1);
  }
};

// Whether some view, tried in order, has the world sphere nearer than
// `within` and, when asked, inside its frustum (tested only for a sphere
// near enough).
inline bool InSomeView(const ClipView_K* views, long n, const ClipLanes_K& lanes, const Sphere_K& world,
                       float within, bool frustum) {
  for (long g = 0; g < lanes.groups; ++g) {
    __m128 v[3];
    int near = lanes.Transform(g, n, world.center, within, v);
    if (!near) continue;
    // When only distance counts, one near lane settles it and the view-space positions need not be
    // stored.
    if (!frustum) return true;
    alignas(16) float x[4], y[4], z[4];
    _mm_store_ps(x, v[0]);
    _mm_store_ps(y, v[1]);
    _mm_store_ps(z, v[2]);
    // Takes the set bits from the lowest up, clearing each in turn. A mask of binary 1010 tries
    // lane 1, then lane 3, which keeps the views in order.
    for (; near; near &= near - 1) {
      const int k = __builtin_ctz(static_cast<unsigned>(near));
      unsigned long flags = 0;
      if (SphereVsFrustrum(*views[4 * g + k].frustum, Sphere_K(Vec3f(x[k], y[k], z[k]), world.radius), flags))
        return true;
    }
  }
  return false;
}

// How visible a thing of fade size s is at that distance: 1 near, falling
// to 0 past its fade distance in the view.
float FadeFactor(const ClipView_K& v, float sqrDist, float fadeSize, float scale, float particlesFade) {
  // The fade is one unit of distance wide and starts at the fade distance. With size 2, invDTang
  // 1.5, scale 1 and particlesFade 10 that distance is 30: at 30 the factor is 1, at 30.25 it is
  // 0.75, and from 31 on it is 0.
  const float f = 1.0f - (std::sqrt(sqrDist) - fadeSize * v.invDTang * scale * particlesFade);
  return std::clamp(f, 0.0f, 1.0f);
}

}  // namespace

BaseObject_K* ObjectsGameClip_K::NewObject() { return NewObjectOf<ObjectsGameClip_K>(); }

void ObjectsGameClip_K::Init() {
  ObjectGame_K::Init();
  SetGroup(kClipperGroup);
}

bool ObjectsGameClip_K::MarkHandles() {
  if (!ObjectGame_K::MarkHandles()) return false;
  // The clipper marks the registry itself; the registry in turn does not mark the objects it
  // lists.
  if (BaseObject_K* r = ResolveHandle_K(objectsGame_)) r->MarkHandles();
  return true;
}

void ObjectsGameClip_K::Update(float) {
  ObjectsGame_K* registry = objectsGame_.GetPtr();
  if (!registry) return;
  // Has to run before clipping is raised, because requests replayed while Busy() holds would only
  // be queued again.
  registry->UpdateBuffer();
  registry->clipping = 1;
  UpdateObjectActivity(GameWorld());
  registry->clipping = 0;
}

void ObjectsGameClip_K::UpdateObjectActivity(World_K*) {
  ObjectsGame_K* registry = objectsGame_.GetPtr();
  if (!registry) return;
  registry->DropDead();
  ClipView_K views[Renderer_K::kViewports];
  long nbViews = 0;
  Renderer_K* rdr = gCore->MainRdr;
  for (long i = 0; rdr && i < nbVp && nbViews < Renderer_K::kViewports; ++i) {
    Viewport_K* vp = rdr->GetViewport(firstVp + i);
    Camera_K* cam = vp ? vp->GetCameraObject() : nullptr;
    // A viewport without a camera leaves no gap, so views stays packed and nbViews may be smaller
    // than nbVp. This matters to ClipLanes_K, which treats the first n lanes as filled.
    if (!cam) continue;
    ClipView_K& v = views[nbViews++];
    v.frustum = &cam->GetFrustrum();
    v.view = vp->GetMatrixInv();
    v.invDTang = vp->InvDTang;
  }
  const float particlesFade = rdr ? rdr->GetParticlesFadeDist() : 0.0f;
  const ClipLanes_K lanes(views, nbViews);

  // Movers.
  for (long i = registry->movers_.GetSize() - 1; i >= 0; --i) {
    ObjectsGameMover_K& r = registry->movers_[i];
    Node_K* node = r.node;
    bool drawn = false;
    if (node) {
      // The flag is read and then cleared, so it is set at the next pass only if something set it
      // again in between. This comes before the skips below, so it also happens for players and
      // movers with several pieces.
      drawn = (node->GetFlag() & kNodeDrawn) != 0;
      node->DisableFlag(kNodeDrawn);
    }
    if (r.mover->HasFlag(kMoverPlayer)) continue;
    // The pieces have no one node to clip by: their agent runs them.
    if (r.pieces) continue;
    Agent_K* agent = r.agent;
    if (agent && (agent->classFlags & kNotClipped)) continue;
    // A mover without agent is clipped with the distances an agent starts
    // with.
    const float suspendDist = agent ? agent->suspendDist : User_DefaultAgentMaxSqrDistActive;
    const float wakeDist = agent ? agent->wakeDist : User_DefaultAgentMinSqrDistActive;
    // Two rules keep a mover from flickering between states. One that was drawn stays awake while
    // a frustum holds it within suspendDist, or regardless of distance if that is not positive.
    // One that was not drawn wakes on nearness alone, within wakeDist. Both are squared distances,
    // so 900 means 30 units. Without a node nothing wakes it.
    bool restore = false;
    if (node && drawn)
      restore = suspendDist <= 0.0f || InSomeView(views, nbViews, lanes, node->GetWorldSphere(), suspendDist, true);
    else if (node && wakeDist > 0.0f)
      restore = InSomeView(views, nbViews, lanes, node->GetWorldSphere(), wakeDist, false);
    // An agent is switched as a whole; only a mover without one is activated or deactivated
    // directly.
    if (agent) {
      if (restore)
        agent->Restore();
      else
        agent->Suspend();
    } else if (restore) {
      r.mover->Activate();
    } else {
      r.mover->Deactivate();
    }
  }

  // Declared nodes.
  for (long i = 0; i < registry->nodes_.GetSize(); ++i) {
    Node_K* node = registry->nodes_[i].ptr;
    Agent_K* agent = Agent_KHdl(node->GetAgent()).GetPtr();
    if (!agent || (agent->classFlags & kNotClipped)) continue;
    const float d = agent->suspendDist;
    const bool hidden = (node->GetFlag() & Node_K::NF_HIDDEN) != 0;
    // m starts at the limit and is lowered only by a view that holds the node. With d = 400 and
    // squared distances of 900 and 225 it ends at 225, so the node counts as near enough.
    float visible = 0.0f, m = d;
    if (!hidden) {
      const Object_K* object = node->GetObject();
      const float fadeSize = object ? object->GetFadeDist() : 0.0f;
      for (long v = 0; v < nbViews; ++v) {
        float d2 = 0.0f;
        if (!InView(views[v], node->GetWorldSphere(), d2)) continue;
        if (d > 0.0f) m = std::min(m, d2);
        // The best view wins: a node faded out in one view but clear in another keeps the higher
        // factor. A thing without a fade size is fully visible in any view that holds it.
        visible = fadeSize > 0.0f
                      ? std::max(visible, FadeFactor(views[v], d2, fadeSize, node->GetWorldScale(), particlesFade))
                      : 1.0f;
      }
    }
    if (visible != 0.0f && m < d && !hidden)
      agent->Restore();
    else
      agent->Suspend();
  }

  // Particle players with their node.
  for (long i = registry->particles_.GetSize() - 1; i >= 0; --i) {
    PlayParticlesGame_K& r = registry->particles_[i];
    Node_K* node = r.node;
    Agent_K* agent = r.agent;
    // Players on a hidden node are passed over and their agent is left as it is, whereas a hidden
    // declared node has its agent suspended.
    if (!node || !agent || (node->GetFlag() & Node_K::NF_HIDDEN) || (agent->classFlags & kNotClipped)) continue;
    const float fadeSize = r.object ? r.object->GetFadeDist() : 0.0f;
    float visible = 0.0f;
    for (long v = 0; v < nbViews; ++v) {
      float d2 = 0.0f;
      if (!InView(views[v], node->GetWorldSphere(), d2)) continue;
      // Without a fade size, one view that holds the sphere is enough, and the others need no
      // test. No distance limit applies to particle players, only the frustum and the fade.
      if (fadeSize <= 0.0f) {
        visible = 1.0f;
        break;
      }
      visible = std::max(visible, FadeFactor(views[v], d2, fadeSize, node->GetWorldScale(), particlesFade));
    }
    if (visible != 0.0f)
      agent->Restore();
    else
      agent->Suspend();
  }
}
