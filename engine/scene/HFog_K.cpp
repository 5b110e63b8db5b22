/*
 * Places a height fog in the world and turns it into the vector a draw fogs with. UpdateObject
 * rebuilds the matrix from translation, rotation and scale and writes it, joined with each node's
 * world matrix, into that node's HFogData_K; GetFogVec later needs only that data and the view. A
 * node is remembered at its first update, so a change to the fog reaches it on the next update,
 * whichever node that comes through.
 */
#include "engine/scene/HFog_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/RecordCursor_K.h"

namespace {
void ReadMatrix(RecordCursor_K& in, Mat4x4& m) {
  for (auto& row : m.m)
    for (float& f : row) f = in.F32();
}
}  // namespace

void HFogData_K::Load(void** cursor) {
  ObjectDatas_K::Load(cursor);
  RecordCursor_K in(cursor);
  if (!in.Has(kFogRecordSize)) {
    ConsoleSink_K::PrintErrorString(0, "HFogData_K %s: the fog record is shorter than %lu bytes", GetDebugName(),
                                kFogRecordSize);
    return;
  }
  // The size check covers every read from here on: 64 bytes of matrix, 12 of colour and 1 for the
  // switch make 77.
  ReadMatrix(in, fogMatrix);
  color = in.V3();
  active = in.U8();
}

void HFogData_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  target = cm->NewObject(Name_K("HFogData_K"), GetName());
  ObjectDatas_K::Clone(target, object);
  auto* t = dynamic_cast<HFogData_K*>(target.GetPtr());
  if (!t) return;
  t->fogMatrix = fogMatrix;
  t->color = color;
  t->active = active;
}

BaseObject_K* HFog_K::NewObject() { return NewObjectOf<HFog_K>(); }

HFog_K::HFog_K() {
  type_ = OBJ_TYPE_HFOG;
  flags_ |= 0x5C;
  fogMatrix.SetIdentity();
}

void HFog_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  if (!in.Has(kRecordSize)) {
    ConsoleSink_K::PrintErrorString(0, "HFog_K %s: the fog record is shorter than %lu bytes", GetDebugName(),
                                kRecordSize);
    return;
  }
  ReadMatrix(in, fogMatrix);
  rotation.x = in.F32();
  rotation.y = in.F32();
  rotation.z = in.F32();
  rotation.w = in.F32();
  color = in.V3();
  translation = in.V3();
  scale = in.V3();
  active = in.U8() != 0;
}

void HFog_K::Clean() {
  nodes_.Flush();
  Object_K::Clean();
}

void HFog_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void HFog_K::UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) {
  Node_K* node = spatial ? spatial->AsNode() : nullptr;
  // The matrix that Load read is replaced here, so from the first update on translation, rotation
  // and scale alone place the fog.
  fogMatrix.SetTRS(translation, rotation, scale);
  Object_K::UpdateObject(node, datas);
  auto refresh = [&](Node_K* n) {
    if (!n) return;
    auto* data = dynamic_cast<HFogData_K*>(n->GetObjectDatas());
    if (!data) return;
    Mat4x4_Mul(data->fogMatrix, fogMatrix, n->GetWorldMatrix());
    data->color = color;
    data->active = active ? 1 : 0;
  };
  refresh(node);
  bool listed = false;
  for (long i = 0; i < nodes_.GetSize(); ++i) {
    Node_K* n = nodes_[i].GetPtr();
    if (n == node) {
      listed = true;
      continue;
    }
    refresh(n);
  }
  if (node && !listed) nodes_.Add(Node_KHdl(node->GetHandle()));
}

Vec4f HFog_K::GetFogVec(DrawInfo_K& info, const HFogData_K* data) {
  Vec4f out{0, 0, 0, 255};
  if (!data || !data->active) return out;
  Mat4x4 m;
  Mat4x4_Mul(m, data->fogMatrix, info.viewMatrix);
  const float vx = m.m[2][0], vy = m.m[2][1], vz = m.m[2][2];
  const float len2 = vx * vx + vy * vy + vz * vz;
  if (len2 <= 0.0f) return out;  // a flattened fog has no plane
  // Dividing by the squared length makes the value 0 at the fog's origin and 256 at the tip of its
  // z axis: for an axis (0, 2, 0), y is 2 * 256 / 4 = 128, and two units along it give 256.
  out.x = vx * 256.0f / len2;
  out.y = vy * 256.0f / len2;
  out.z = vz * 256.0f / len2;
  out.w = -(m.m[3][0] * out.x + m.m[3][1] * out.y + m.m[3][2] * out.z);
  info.fogColor = Color{data->color.x, data->color.y, data->color.z, 1.0f};
  return out;
}
