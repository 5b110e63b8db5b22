/*
 * Loads a volume's boxes, messages, parameters and animation lists from a bounded record, then
 * answers overlap queries and drives the listed animations. ReadRecord stores links as raw words,
 * and EndLoad must turn them into usable handles before anything follows them. Queries build each
 * world box on demand from its placement and the node's current world matrix, so no world box is
 * cached. Empty gives the blank state shared by construction, cleaning and a refused record.
 */
#include "engine/scene/CollisionVol_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {

// What follows the boxes when both animation lists are empty: the two
// messages, the parameters, the two counts, the agent class and the start time.
constexpr unsigned long kTailAfterBoxes = 8 + 4 * CollisionVol_K::kNbParams * 2 + 4 + 4 + 4 + 4;

Box_K UnitBox() {
  Box_K b;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) b.m[i][j] = (i == j && i < 3) ? 1.0f : 0.0f;
  b.m[3][0] = b.m[3][1] = b.m[3][2] = 0.5f;
  // The last element is the half diagonal of the unit cube: the square root of 3 * 0.5 * 0.5,
  // about 0.866.
  b.m[3][3] = Sqrt(0.75f);
  return b;
}

}  // namespace

BaseObject_K* CollisionVol_K::NewObject() { return NewObjectOf<CollisionVol_K>(); }

CollisionVol_K::CollisionVol_K() {
  type_ = OBJ_TYPE_COLLISIONVOL;
  Empty();
}

void CollisionVol_K::Empty() {
  boxes_.Flush();
  nodeAnims_.Flush();
  matAnims_.Flush();
  inMessage_ = outMessage_ = 0;
  for (long i = 0; i < kNbParams; ++i) {
    nodeParams_[i].SetNull();
    floatParams_[i] = 0.0f;
  }
  agentClass_ = Name_K();
  startTime_ = 0.0f;
}

void CollisionVol_K::Clean() {
  Object_K::Clean();
  Empty();
}

void CollisionVol_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

bool CollisionVol_K::ReadRecord(void** cursor, const char*& why) {
  RecordCursor_K in(cursor);
  uint32_t nBoxes = 0;
  // The count is refused when its boxes and the fixed fields after them
  // cannot all fit in what the record still holds.
  nBoxes = in.U32();
  const unsigned long room = in.Room();
  // Testing room against the tail first keeps the unsigned subtraction from wrapping, and dividing
  // keeps a huge count from overflowing a product. The tail is 120 bytes, so with 376 bytes left
  // at most (376 - 120) / 128 = 2 boxes are accepted.
  if (!in.ok || room < kTailAfterBoxes || nBoxes > (room - kTailAfterBoxes) / kBoxSize ||
      nBoxes > static_cast<uint32_t>(boxes_.kMaxSize)) {
    why = "box count beyond the record";
    return false;
  }
  if (!boxes_.SetSize(static_cast<long>(nBoxes), false)) {
    why = "no memory for the boxes";
    return false;
  }
  for (long b = 0; b < boxes_.GetSize(); ++b) {
    CollisionVolBox_K& box = boxes_[b];
    for (auto& row : box.placement.m)
      for (float& f : row) f = in.F32();
    in.Bytes(box.carried, sizeof box.carried);
  }
  inMessage_ = in.U32();
  outMessage_ = in.U32();
  // Only the raw link words are stored here; the handles are not usable until EndLoad has resolved
  // them.
  for (Node_KHdl& h : nodeParams_) h.SetWord(in.U32());
  for (float& f : floatParams_) f = in.F32();

  uint32_t n = 0;
  // Besides the n links, 12 bytes must remain: the material animation count, the agent class and
  // the start time. The subtraction is reached only once Count has accepted n entries of 4 bytes.
  if (!in.Count(n, 4) || n > static_cast<uint32_t>(nodeAnims_.kMaxSize) || in.Room() - n * 4ul < 12) {
    why = "node animation count beyond the record";
    return false;
  }
  if (!nodeAnims_.SetSize(static_cast<long>(n), false)) {
    why = "no memory for the node animations";
    return false;
  }
  for (long i = 0; i < nodeAnims_.GetSize(); ++i) nodeAnims_[i].SetWord(in.U32());

  // The 8 bytes kept back are the agent class and the start time.
  if (!in.Count(n, 4) || n > static_cast<uint32_t>(matAnims_.kMaxSize) || in.Room() - n * 4ul < 8) {
    why = "material animation count beyond the record";
    return false;
  }
  if (!matAnims_.SetSize(static_cast<long>(n), false)) {
    why = "no memory for the material animations";
    return false;
  }
  for (long i = 0; i < matAnims_.GetSize(); ++i) matAnims_[i].SetWord(in.U32());

  agentClass_ = Name_K::FromID(in.U32());
  startTime_ = in.F32();
  // The field reads above are not tested one by one; this check is what turns a short record into
  // a refusal.
  if (!in.ok) {
    why = "record ends early";
    return false;
  }
  return true;
}

void CollisionVol_K::Load(void** cursor) {
  Object_K::Load(cursor);
  // Clearing first keeps a second load from mixing with the values of an earlier one.
  Empty();
  const char* why = "";
  if (ReadRecord(cursor, why)) return;
  ConsoleSink_K::PrintErrorString(0, "CollisionVol_K %s: volume record refused (%s)", GetDebugName(), why);
  // ReadRecord may have filled some fields before it failed, so they are dropped to leave no
  // half-read volume.
  Empty();
  // The rest of a refused record is passed over, so that nothing after it is
  // read as the next field.
  ClassManager_K* cm = gCore->ClassMgr;
  const unsigned long left = cm ? cm->LoadRoom(*cursor) : ~0ul;
  // ~0ul is treated as no known limit, and the cursor then stays where reading stopped.
  if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
}

void CollisionVol_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = gCore->ClassMgr;
  // A zero word means no link. Without a class manager every handle is nulled too, so no raw word
  // is left behind to be taken for a resolved handle.
  auto resolve = [cm](BaseObject_KHdl& h) {
    if (h.GetWord() == 0 || !cm) {
      h.SetNull();
      return;
    }
    cm->UpdateLink(h);
  };
  for (Node_KHdl& h : nodeParams_) resolve(h);
  for (long i = 0; i < nodeAnims_.GetSize(); ++i) resolve(nodeAnims_[i]);
  for (long i = 0; i < matAnims_.GetSize(); ++i) resolve(matAnims_[i]);
}

bool CollisionVol_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return true;
  // Only the animations that resolve are passed on; the node parameters are not marked here.
  for (long i = 0; i < nodeAnims_.GetSize(); ++i)
    if (nodeAnims_[i].GetPtr()) cm->MarkHandles(nodeAnims_[i]);
  for (long i = 0; i < matAnims_.GetSize(); ++i)
    if (matAnims_[i].GetPtr()) cm->MarkHandles(matAnims_[i]);
  return true;
}

bool CollisionVol_K::GetInMessage(int& id) const {
  if (inMessage_ == 0) return false;
  id = static_cast<int>(inMessage_);
  return true;
}

bool CollisionVol_K::GetOutMessage(int& id) const {
  if (outMessage_ == 0) return false;
  id = static_cast<int>(outMessage_);
  return true;
}

bool CollisionVol_K::HasAgentClass(Name_K& className) const {
  if (agentClass_.id == 0) return false;
  className = agentClass_;
  return true;
}

bool CollisionVol_K::GetVolumeBox(Node_K* node, long index, Box_K& box) const {
  if (!node || index < 0 || index >= boxes_.GetSize()) return false;
  Mat4x4 m;
  // The placement applies first and the node's world matrix second, taking the cube from box space
  // through node space to the world. On an unscaled node, a placement that stretches x by 4 gives
  // a half-size of 0.5 * 4 = 2 on that axis.
  Mat4x4_Mul(m, boxes_[index].placement, node->GetWorldMatrix());
  box = UnitBox().MatMulNonUniformScale(m);
  return true;
}

Vec3f CollisionVol_K::GetWorldFromLocal(Node_K* node, const Vec3f& point, long index) const {
  // A null node also returns the point unchanged, so a caller cannot tell this case from the
  // result.
  if (!node || index < 0 || index >= boxes_.GetSize()) return point;
  Mat4x4 m;
  Mat4x4_Mul(m, boxes_[index].placement, node->GetWorldMatrix());
  return m.TransformPoint(point);
}

// The direction and length are ignored: the sphere is tested where it stands, not along its path.
long CollisionVol_K::GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f&, float,
                                   ColLineResult_K* results, long capacity, uint64_t wanted, uint64_t) {
  if (!(ColMaskHigh(wanted) & COLHI_COLVOLUME) || !node || !results || capacity <= 0) return 0;
  node->GetInverseWorldMatrix();
  ColLineResult_K& r = results[0];
  // Cleared only after the checks above, so a query turned away there leaves the caller's record
  // untouched.
  r.found = 0;
  for (long i = 0; i < boxes_.GetSize(); ++i) {
    Box_K box;
    // The result needs no check, since node is not null and i is within the list.
    GetVolumeBox(node, i, box);
    if (!SphereVsBox(sphere, box)) continue;
    // Point, normal and distance are not written, because an overlap test has none to give. If the
    // sphere touches boxes 2 and 5, index is 2 and the search ends.
    r.found = 1;
    r.flags = ColMask(COLHI_COLVOLUME, 0);
    r.index = i;
    r.extra = 0;
    r.node = node;
    r.object = this;
    r.objectDatas = datas;
    r.bone = nullptr;
    return 1;
  }
  return 0;
}

void CollisionVol_K::StartNodeAnims() {
  // Links that resolve to nothing are skipped, so one missing animation does not stop the others.
  for (long i = 0; i < nodeAnims_.GetSize(); ++i)
    if (AnimFrame_K* a = nodeAnims_[i].GetPtr()) a->DoStart(startTime_, 0.0f, -1);
}

// Unlike the node animations, these start without startTime_.
void CollisionVol_K::StartMatAnims() {
  for (long i = 0; i < matAnims_.GetSize(); ++i)
    if (MaterialAnim_K* a = matAnims_[i].GetPtr()) a->DoStart();
}

void CollisionVol_K::ResetNodeAnims() {
  for (long i = 0; i < nodeAnims_.GetSize(); ++i)
    if (AnimFrame_K* a = nodeAnims_[i].GetPtr()) a->ResetAnim();
}

Node_KHdl CollisionVol_K::GetNodeParam(long index) const {
  return index >= 0 && index < kNbParams ? nodeParams_[index] : Node_KHdl();
}

float CollisionVol_K::GetFloatParam(long index) const {
  return index >= 0 && index < kNbParams ? floatParams_[index] : 0.0f;
}

AnimFrame_KHdl CollisionVol_K::GetNodeAnim(long index) const {
  // The bound is the loaded list's length, so an empty list gives a null handle even for index 0.
  return index >= 0 && index < nodeAnims_.GetSize() ? nodeAnims_[index] : AnimFrame_KHdl();
}

MaterialAnim_KHdl CollisionVol_K::GetMatAnim(long index) const {
  return index >= 0 && index < matAnims_.GetSize() ? matAnims_[index] : MaterialAnim_KHdl();
}
