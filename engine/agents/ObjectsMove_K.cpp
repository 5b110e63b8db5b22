/*
 * Moves many pieces under one mover, each a slot in pieces_ with its own speed, flags, life time,
 * node and collision link. Update(dt) ages and accelerates the pieces, ComputeNewPos turns speed
 * into a target, UpdateCollision sweeps the piece's sphere towards it, and the five-argument
 * Update writes the result to the node. A hit, or the end of the life time, leads by default to
 * RemoveObjectMove, which gives node and data back to the object bank. Any of these steps can
 * therefore free the slot, so the methods test IsUsed again after calls that may remove a piece.
 */
#include "engine/agents/ObjectsMove_K.h"

#include <cmath>
#include <utility>

#include "engine/core/ClassManager_K.h"
#include "engine/scene/ObjectBankManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/World_K.h"
#include "engine/agents/MoverFlags_K.h"

namespace {

using mover_flags_k::KeepCollidable;
using mover_flags_k::GiveCollidableBack;
using mover_flags_k::kCollideLod;
using mover_flags_k::kCollideWorld;
using mover_flags_k::kDown;
using mover_flags_k::kDynamicPush;
using mover_flags_k::kFirstShadowProbe;
using mover_flags_k::kGroundLight;
using mover_flags_k::kMaxCasts;
using mover_flags_k::kNodeCollidableKept;
using mover_flags_k::kNodeDrawn;
using mover_flags_k::kNodeShadow;
using mover_flags_k::kShadow;
using mover_flags_k::kShadowExcluded;
using mover_flags_k::kShadowOnce;
using mover_flags_k::kShadowRaise;
using mover_flags_k::kShadowReach;
using mover_flags_k::kShadowWanted;
using mover_flags_k::kSnap;
using mover_flags_k::kSurfaceKind;
using mover_flags_k::kTinyMove;

// Mover flags of the pieces.
constexpr uint64_t kPiecesInit = MoverLow(0x1C01);
// One of these bits is enough to make UpdateShadow probe for ground; kShadowOnce clears all three
// together after one run.
constexpr uint64_t kShadowAny = kShadow | kSurfaceKind | kGroundLight;
// What the start of a piece's step clears: low 0x383, and the high word
// above 0x3FF.
constexpr uint64_t kPieceStepKept = ~(MoverLow(0x383) | MoverHigh(~0x3FFu));

// Object data bit of the ground's surface kind.
constexpr uint32_t kDataSurface = 0x20;
constexpr uint32_t kGroundKind = 0x40;

// A null handle or a dead mover gives null. The node is that of piece 0, whatever kind of mover
// the handle names.
Node_K* NodeOfMover(const ObjectMove_KHdl& h) {
  ObjectMove_K* m = h.GetPtr();
  return m ? m->GetNode(0).GetPtr() : nullptr;
}

Agent_K* AgentOfMover(const ObjectMove_KHdl& h) {
  ObjectMove_K* m = h.GetPtr();
  return m ? m->GetAgent().GetPtr() : nullptr;
}

// For a rotation times a uniform scale, the length of any column is the scale: a first column of
// (0, 2, 0) gives 2. The sign is lost, and a scale that differs by axis is read on the first axis
// alone.
float FirstColumnLength(const Mat4x4& m) {
  const float x = m.m[0][0], y = m.m[1][0], z = m.m[2][0];
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

BaseObject_K* ObjectsMove_K::NewObject() { return NewObjectOf<ObjectsMove_K>(); }

ObjectsMove_K::~ObjectsMove_K() = default;

// Resolves the handle on every call but repeats the dynamic_cast only when the object has changed;
// the result is cached in the piece, hence the const_cast. Null means a free slot, a dead handle
// or an object that is not a node.
Node_K* ObjectsMove_K::PieceNode(long piece) const {
  if (!pieces_.IsUsed(piece)) return nullptr;
  ObjectMove& p = const_cast<ObjectMove&>(pieces_[piece]);
  BaseObject_K* o = p.pieceNode.IsNull() || !gCore->ClassMgr ? nullptr : gCore->ClassMgr->GetPtr(p.pieceNode);
  if (!o) return nullptr;
  // Pointer and handle are both compared, since a new object may be given the address of one that
  // was freed.
  if (o != p.seenObject || !(p.pieceNode == p.seenHdl)) {
    p.seenHdl = p.pieceNode;
    p.seenObject = o;
    p.seenNode = dynamic_cast<Node_K*>(o);
  }
  return p.seenNode;
}

// ------------------------------------------------------------- lifecycle

void ObjectsMove_K::Init() {
  ObjectMove_K::Init();
  // A negative index means no bank: RemoveObjectMove and Shut then return at once.
  bankIndex_ = -1;
  collisionMsg_ = 0;
  flags_ |= kPiecesInit;
}

void ObjectsMove_K::Reset() {
  // The walk asks for the slot after i once i has been freed, so FindNext has to work from the
  // index alone.
  for (long i = pieces_.FindFirst(); i >= 0; i = pieces_.FindNext(i)) RemoveObjectMove(i);
}

// The position and rotation given are not used: the pieces have nodes of their own, so a reset
// removes them instead of placing them.
void ObjectsMove_K::ResetPosAndRot(const Vec3f&, const Quat&) { Reset(); }

void ObjectsMove_K::Shut() {
  if (bankIndex_ < 0 || !gCore->ObjectBankMgr) return;
  // The pieces go before the bank, because RemoveObjectMove needs bankIndex_ to hand their data
  // back.
  for (long i = pieces_.FindFirst(); i >= 0; i = pieces_.FindNext(i)) RemoveObjectMove(i);
  gCore->ObjectBankMgr->FreeBank(bankIndex_);
  // The bank is gone: its index may be given to another.
  bankIndex_ = -1;
}

// Reading also clears: the drawn flag is taken off every piece's node, even after one was found
// drawn. A second call with no drawing between returns false.
bool ObjectsMove_K::IsVisible() {
  bool drawn = false;
  for (long i = pieces_.FindFirst(); i >= 0; i = pieces_.FindNext(i))
    if (Node_K* n = pieces_[i].pieceNode.GetPtr()) {
      drawn = drawn || (n->GetFlag() & kNodeDrawn) != 0;
      n->DisableFlag(kNodeDrawn);
    }
  return drawn;
}

void ObjectsMove_K::SetNodeObjectNb(long n) {
  if (n < 0) n = 0;
  for (long i = pieces_.FindFirst(); i >= 0; i = pieces_.FindNext(i))
    if (i >= n) FreePiece(i);
  const long old = startPos_.GetSize();
  if (!startPos_.SetSize(n) || !startRot_.SetSize(n) || !startScale_.SetSize(n) || !startParent_.SetSize(n) ||
      !collData_.SetSize(n))
    return;
  // Only new slots get defaults: going from 4 to 6 fills 4 and 5 and leaves 0 to 3 as they were.
  for (long i = old; i < n; ++i) {
    startPos_[i] = VEC3F_NULL;
    startRot_[i] = QUAT_NULL;
    startScale_[i] = 1.0f;
    startParent_[i] = Node_KHdl();
    collData_[i] = ObjectMoveCollData_K();
  }
}

// Gives back the slot alone. The node and its data return to the bank in RemoveObjectMove, which
// calls this last.
void ObjectsMove_K::FreePiece(long piece) {
  if (!pieces_.IsUsed(piece)) return;
  // The bone stays with the slot's index: the breaking mover gives it to
  // the record that next takes the slot.
  pieces_.Remove(piece);
}

void ObjectsMove_K::RemoveObjectMove(long piece) {
  if (bankIndex_ < 0) return;
  // The agent is told while the record is still filled in, so it can read the piece. The test for
  // a free slot comes afterwards, which also covers a piece that goes away during this call.
  if (Agent_K* a = AgentPtr()) a->RemoveObjectMove(static_cast<uint32_t>(piece));
  if (!pieces_.IsUsed(piece)) return;
  ObjectMove& p = pieces_[piece];
  p.volumes.Empty();
  if (ObjectBankManager_K* bank = gCore->ObjectBankMgr) {
    Node_K* n = p.pieceNode.GetPtr();
    ObjectDatas_K* d = n ? n->GetObjectDatas() : nullptr;
    // The data's handle is taken before FreeNode, because the data is reached through the node and
    // the raw pointer should not be relied on afterwards.
    BaseObject_KHdl datas = d ? d->GetHandle() : BaseObject_KHdl();
    bank->FreeNode(p.pieceNode);
    if (!datas.IsNull()) bank->FreeObject(bankIndex_, datas);
  }
  FreePiece(piece);
}

void ObjectsMove_K::EndLiveTimeObject(long piece) { RemoveObjectMove(piece); }

// A false result makes Update skip the piece's acceleration and life time for that step; here
// every piece passes.
bool ObjectsMove_K::CheckObjectMove(long, float) { return true; }

BoneNode_K* ObjectsMove_K::GetBoneNodeObject(long piece) {
  return pieces_.IsUsed(piece) ? pieces_[piece].boneNode : nullptr;
}

// ------------------------------------------------------------- the move

void ObjectsMove_K::Update(float dt) {
  for (long i = pieces_.FindFirst(); i >= 0; i = pieces_.FindNext(i)) {
    // The slot is tested after CheckObjectMove, which may have removed the piece.
    if (!CheckObjectMove(i, dt) || !pieces_.IsUsed(i)) continue;
    ObjectMove& p = pieces_[i];
    p.speed += p.accel * dt;
    // A negative life time means no limit. Starting at 0.05 with steps of 0.02, it goes to 0.03,
    // 0.01, then -0.01, and the piece ends on the third step. As the value is then negative, a
    // piece that outlives EndLiveTimeObject is not ended again.
    if (p.liveTime >= 0) {
      p.liveTime -= dt;
      if (p.liveTime < 0) {
        p.ignoreMover = ObjectMove_KHdl();
        EndLiveTimeObject(i);
      }
    }
  }
}

// A free slot gets its own position back as the target, so it does not move. For a used one, the
// flags that describe a single step are cleared first.
void ObjectsMove_K::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt, long piece) {
  if (!pieces_.IsUsed(piece)) {
    newPos = dir = pos;
    return;
  }
  ObjectMove& p = pieces_[piece];
  p.flags &= kPieceStepKept;
  newPos = pos + p.speed * dt;
  // This is the target position, not a unit vector; the sweep works out its own direction.
  dir = newPos;
}

void ObjectsMove_K::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, float, long piece) { SetPos(newPos, piece); }

// ------------------------------------------------------------- the piece's node

Node_KHdl& ObjectsMove_K::GetNode(long piece) {
  if (pieces_.IsUsed(piece)) return pieces_[piece].pieceNode;
  // Emptied on each call, since the caller gets a reference it can write to and an earlier caller
  // may have left a handle there.
  noNode_ = Node_KHdl();
  return noNode_;
}

Vec3f ObjectsMove_K::GetPos(long piece) {
  const Node_K* n = PieceNode(piece);
  return n ? n->GetWorldTranslation() : VEC3F_NULL;
}

Quat ObjectsMove_K::GetRot(long piece) {
  const Node_K* n = PieceNode(piece);
  return n ? n->GetRotInWorld() : QUAT_NULL;
}

// Without a node the scale is 0, not 1.
float ObjectsMove_K::GetScale(long piece) {
  const Node_K* n = PieceNode(piece);
  return n ? FirstColumnLength(n->GetWorldMatrix()) : 0.0f;
}

void ObjectsMove_K::SetPos(const Vec3f& pos, long piece) {
  if (Node_K* n = PieceNode(piece)) n->SetFromWorldTrans(pos);
}

void ObjectsMove_K::SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece) {
  if (Node_K* n = PieceNode(piece)) n->SetFromWorldTransRot(pos, rot);
}

void ObjectsMove_K::SetPosAndScale(const Vec3f& pos, float scale, long piece) {
  if (Node_K* n = PieceNode(piece)) n->SetFromWorldTransScale(pos, scale);
}

void ObjectsMove_K::SetPosRotAndScale(const Vec3f& pos, const Quat& rot, float scale, long piece) {
  if (Node_K* n = PieceNode(piece)) n->SetFromWorldTransRotScale(pos, rot, scale);
}

void ObjectsMove_K::SetScale(float scale, long piece) {
  if (Node_K* n = PieceNode(piece)) n->SetFromWorldScale(scale);
}

bool ObjectsMove_K::GetSphere(Sphere_K& out, unsigned short kind, long piece) {
  return SphereOf(PieceNode(piece), out, kind);
}

// Gives the speed set on the piece, not one measured from the distance it really covered.
Vec3f ObjectsMove_K::GetLastEffectiveSpeed(long piece) {
  return pieces_.IsUsed(piece) ? pieces_[piece].speed : VEC3F_NULL;
}

Vec3f ObjectsMove_K::GetLastEffectiveAccel(long piece) {
  return pieces_.IsUsed(piece) ? pieces_[piece].accel : VEC3F_NULL;
}

void ObjectsMove_K::FatherUnLinked(long piece) {
  ObjectMove_K::FatherUnLinked(piece);
  // The copy comes after the base call, so the piece takes the mover's flags as that call leaves
  // them, in place of its own.
  if (pieces_.IsUsed(piece)) pieces_[piece].flags = flags_;
}

ObjectMove_K::VolumeMemory_K& ObjectsMove_K::GetVolumeMemory(long piece) {
  if (pieces_.IsUsed(piece)) return pieces_[piece].volumes;
  noVolumes_.Empty();
  return noVolumes_;
}

// Finds the piece by its node, stores the data under that slot and returns the slot, or -1 when no
// piece in use has the node.
long ObjectsMove_K::SetCollideData(const Node_KHdl& node, const ObjectMoveCollData_K& data) {
  for (long i = pieces_.FindFirst(); i >= 0; i = pieces_.FindNext(i))
    if (pieces_[i].pieceNode == node) {
      ObjectMove_K::SetCollideData(data, i);
      return i;
    }
  return -1;
}

// ------------------------------------------------------------- support

// The link operations of the base work on the piece's link in place of the
// mover's own for the time of the call.
Object_K* ObjectsMove_K::InitLinkCollisionNode(ColLineResult_K& result, const Vec3f& v, long piece) {
  if (!pieces_.IsUsed(piece)) return nullptr;
  std::swap(link_, pieces_[piece].link);
  Object_K* o = ObjectMove_K::InitLinkCollisionNode(result, v, piece);
  // The second swap puts the mover's link back and leaves in the piece whatever the base wrote. A
  // return between the two swaps would leave the links crossed.
  std::swap(link_, pieces_[piece].link);
  return o;
}

long ObjectsMove_K::EndCollisionNode(bool, long piece) {
  if (pieces_.IsUsed(piece)) pieces_[piece].link.node = Node_KHdl();
  return 1;
}

Node_K* ObjectsMove_K::GetLinkCollisionNode(Vec3f& hit, Vec3f& local, Vec3f& second, Vec3f& front, long piece) {
  if (!pieces_.IsUsed(piece)) return nullptr;
  std::swap(link_, pieces_[piece].link);
  Node_K* n = ObjectMove_K::GetLinkCollisionNode(hit, local, second, front, piece);
  std::swap(link_, pieces_[piece].link);
  return n;
}

Vec3f ObjectsMove_K::UpdateCollisionNode(SeadZone_K& zone, const Vec3f& pos, const Sphere_K& probe, Vec3f& a,
                                         Vec3f& b, long piece, bool keep) {
  // Without keep the base does the whole work and no link is swapped here; with keep the result is
  // just the displacement worked out from the piece's link.
  if (!keep) return ObjectMove_K::UpdateCollisionNode(zone, pos, probe, a, b, piece, false);
  if (!pieces_.IsUsed(piece)) return VEC3F_NULL;
  std::swap(link_, pieces_[piece].link);
  const Vec3f depl = GetCollisionNodeDepl(pos, a, b);
  std::swap(link_, pieces_[piece].link);
  return depl;
}

// ------------------------------------------------------------- collision

void ObjectsMove_K::DisableCollision(World_K* world, float dt, long piece) {
  ObjectMove_K::DisableCollision(world, dt, piece);
  if (!pieces_.IsUsed(piece)) return;
  // A piece's sweep never meets the piece itself.
  KeepCollidable(PieceNode(piece));
  // The ignored mover's node is set aside too, so the sweep passes through it.
  KeepCollidable(NodeOfMover(pieces_[piece].ignoreMover));
}

void ObjectsMove_K::RestoreCollision(SeadZone_K& zone, long piece) {
  ObjectMove_K::RestoreCollision(zone, piece);
  if (!pieces_.IsUsed(piece)) return;
  GiveCollidableBack(NodeOfMover(pieces_[piece].ignoreMover));
  GiveCollidableBack(PieceNode(piece));
}

void ObjectsMove_K::UpdateDynamic(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, long piece) {
  Node_K* aside = pieces_.IsUsed(piece) ? NodeOfMover(pieces_[piece].contactMover) : nullptr;
  // The earlier state is remembered so that a node that was already not collidable stays so after
  // the call.
  const bool was = aside && (aside->GetFlag() & Node_K::NF_COLLIDABLE);
  if (aside) aside->DisableFlag(Node_K::NF_COLLIDABLE);
  ObjectMove_K::UpdateDynamic(zone, pos, newPos, piece);
  if (was) aside->EnableFlag(Node_K::NF_COLLIDABLE);
}

void ObjectsMove_K::EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f&, const Vec3f& newPos, float,
                                       long piece) {
  // The piece's own flags choose the end steps; the mover's describe no piece.
  if (pieces_.IsUsed(piece) && pieces_[piece].HasFlag(kDynamicPush)) UpdateDynamic(zone, pos, newPos, piece);
}

void ObjectsMove_K::UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir,
                                    float dt, long piece) {
  if (!pieces_.IsUsed(piece)) return;
  const uint64_t f = pieces_[piece].flags;
  // Snapping pieces are handled wholly by the base; the sweep below is for the others.
  if (f & kSnap) {
    ObjectMove_K::UpdateCollision(zone, pos, newPos, aim, dir, dt, piece);
    return;
  }
  Sphere_K s;
  // A piece that collides with nothing, or has no sphere, keeps newPos as it came and goes
  // straight to the end steps.
  if (!(f & (kCollideWorld | kCollideLod)) || !GetSphere(s, 0, piece)) {
    EndUpdateCollision(zone, pos, pos, newPos, dt, piece);
    return;
  }
  // The centre is kept relative to pos, so it can be added to any point of the sweep: pos (10, 0,
  // 0) and centre (10, 1, 0) give (0, 1, 0).
  const Sphere_K sphere(s.center - pos, s.radius);
  const Vec3f depl = UpdateCollisionNode(zone, pos, sphere, dir, aim, piece, true);
  const Vec3f move = newPos - pos + depl;
  const float length = move.GetNorm();
  // Returns with newPos untouched, and keeps the division by length below away from values near
  // zero.
  if (length < kTinyMove) return;

  uint64_t wanted = (f & kCollideWorld) ? MoverHigh(0xE2) | MoverLow(0x2) : 0;
  if (f & kCollideLod) wanted |= MoverHigh(0x700);
  // The bits that kCollideLod adds to the wanted set are moved to the excluded set when the flag
  // is off.
  const uint64_t excluded = (f & kCollideLod) ? MoverLow(0x8) : MoverHigh(0x700) | MoverLow(0x8);

  ObjectMoveSphereColl_K sweep;
  sweep.offset = sphere.center;
  sweep.radius = sphere.radius;
  sweep.start = pos + depl;
  sweep.end = newPos + depl;
  sweep.direction = move / length;
  sweep.remaining = length;
  World_K* world = static_cast<World_K*>(zone.GetWorld());
  int hits = 0;
  while (world) {
    ColLineResult_K hit;
    if (!world->GetCollisionMovingSphere(
            zone, Capsule_K(sweep.start + sweep.offset, sweep.direction, sweep.remaining, sweep.radius), hit, wanted,
            excluded))
      break;
    // Bounds the loop. The last hit allowed is not passed to the handler: the piece stays where
    // that cast began.
    if (++hits == kMaxCasts) {
      sweep.end = sweep.start;
      break;
    }
    // A handler that returns false must have set sweep.end to where the piece stopped and
    // sweep.remaining to the length left. With end at x = 3, direction +x and 2 remaining, the
    // next cast runs from 3 to 5.
    if (UpdateCollision(hit, sweep, dt, piece)) break;
    if (sweep.remaining <= 0) break;
    sweep.start = sweep.end;
    sweep.end = sweep.start + sweep.direction * sweep.remaining;
  }
  newPos = sweep.end;
  // The hit handler may have removed the piece, as the default one does; the end steps need a live
  // record.
  if (!pieces_.IsUsed(piece)) return;
  EndUpdateCollision(zone, pos, pos + depl, newPos, dt, piece);
  UpdateCollisionNode(zone, newPos, sphere, dir, aim, piece, false);
}

bool ObjectsMove_K::UpdateCollision(const ColLineResult_K& hit, ObjectMoveSphereColl_K&, float, long piece) {
  // The message goes out first, because it reads the piece's speed and movers, which removal gives
  // up. Returning true then ends the sweep.
  UpdateCollisionMsg(hit.node, hit.point.Xyz(), hit.flags, piece);
  RemoveObjectMove(piece);
  return true;
}

void ObjectsMove_K::UpdateCollisionMsg(Node_K* hit, const Vec3f& point, unsigned long long surfaceFlags,
                                       long piece) {
  if (!pieces_.IsUsed(piece)) return;
  const ObjectMove& p = pieces_[piece];
  ObjectMoveCollData_K data;
  data.first = point;
  data.flags = surfaceFlags;
  data.second = p.speed;
  // Stored before any message is sent, so that a receiver can already read the point, flags and
  // speed of this hit.
  ObjectMove_K::SetCollideData(data, piece);
  if (Agent_K* a = AgentOfMover(p.contactMover)) Send(collisionMsg_, a, kNoMsgParam);
  if (Agent_K* a = AgentOfMover(p.notifyMover)) Send(ObjectThrow_K::MSG_HIT_TARGET_MOVER, a, kNoMsgParam);
  if (Agent_K* me = AgentPtr()) {
    // The mover's own agent gets the slot index as the parameter. The sender is the node that was
    // hit, or this mover when there is none.
    const BaseObject_K* from = hit ? static_cast<const BaseObject_K*>(hit) : this;
    from->Send(collisionMsg_, me, static_cast<float>(piece));
  }
}

// ------------------------------------------------------------- shadow

void ObjectsMove_K::UpdateShadow(SeadZone_K& zone, float dt, long piece) {
  if (!pieces_.IsUsed(piece)) return;
  ObjectMove& p = pieces_[piece];
  Sphere_K s;
  if (!p.HasFlag(kShadowAny) || !GetSphere(s, 3, piece)) return;
  Node_K* n = PieceNode(piece);
  World_K* world = static_cast<World_K*>(zone.GetWorld());
  if (!n) return;
  const Vec3f origin(s.center.x, s.center.y + kShadowRaise, s.center.z);
  // The first probe reaches as far as the last ground found, plus a margin: ground 3 below the
  // origin makes the next one 3 + kShadowRaise long. A negative distance uses the default length
  // instead.
  float L = p.shadowDist + kShadowRaise;
  if (L < 0)
    L = kFirstShadowProbe;
  else if (L >= kShadowReach)
    L = 9.999999f;

  ColLineResult_K ground;
  bool found = false;
  Vec3f start = origin;
  // After a miss the search goes on downwards in steps of 1 from where the last probe ended. The
  // Min cuts the final step so that the total never passes kShadowReach. With no world the loop
  // does not run, which counts as no ground.
  for (float covered = 0.0f; world && covered < kShadowReach;) {
    L = Min(L, kShadowReach - covered);
    if (world->GetCollisionLines(zone, Segment_K(start, kDown, L), ground, kShadowWanted, kShadowExcluded)) {
      found = true;
      break;
    }
    covered += L;
    start.y -= L;
    L = 1.0f;
  }

  ObjectDatas_K* datas = n->GetObjectDatas();
  if (found) {
    // Written only on a hit, so after a miss the next search still starts from the last known
    // distance.
    p.shadowDist = origin.y - ground.point.y;
    if (p.HasFlag(kGroundLight) && n->GetObject() && n->GetObject()->GetType() == OBJ_TYPE_LOD)
      if (auto* lodData = dynamic_cast<LodData_K*>(datas)) lodData->SetLightingData(n, ground.node, dt);
    if (datas) datas->SetShadowData(n, origin, ground, s.radius);
    // The probe may have run for the surface kind or the light alone; such a piece has its node's
    // shadow flag cleared.
    if (!p.HasFlag(kShadow)) n->DisableFlag(kNodeShadow);
    if (datas) {
      const bool kind = p.HasFlag(kSurfaceKind) && (ColMaskLow(ground.flags) & kGroundKind);
      // The bit is cleared as well as set, so it does not linger once the piece leaves that kind
      // of ground.
      datas->SetFlags(kind ? datas->GetFlags() | kDataSurface : datas->GetFlags() & ~kDataSurface);
    }
  } else {
    n->DisableFlag(kNodeShadow);
    if (datas) datas->SetFlags(datas->GetFlags() & ~kDataSurface);
  }
  // Applies whether or not ground was found; later calls then return at the first flag test.
  if (p.HasFlag(kShadowOnce)) p.flags &= ~kShadowAny;
}
