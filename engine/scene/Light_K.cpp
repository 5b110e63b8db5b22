/*
 * Turns a light's settings into world values on the nodes it hangs on. UpdateObject derives the
 * direction from the rotation and the shown colour from colour and intensity, then writes both,
 * with ambient and position, into the LightData_K of the current node and of the nodes listed by
 * earlier updates. Clean empties that list, so a node is refreshed again only after a new update
 * through it.
 */
#include "engine/scene/Light_K.h"

#include <algorithm>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/RecordCursor_K.h"

BaseObject_K* Light_K::NewObject() { return NewObjectOf<Light_K>(); }

Light_K::Light_K() {
  type_ = OBJ_TYPE_LIGHT;
  // 0x100000 is LightData_K's LF_DIRECTIONAL; UpdateObject copies flags_ whole into lightFlags, so
  // the bit reaches the node data from here.
  flags_ |= 0x10005C;
  bSphere_ = Sphere_K(position, 1.0f);
}

void Light_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  if (!in.Has(kRecordSize)) {
    ConsoleSink_K::PrintErrorString(0, "Light_K %s: the light record is shorter than %lu bytes", GetDebugName(),
                                kRecordSize);
    return;
  }
  rotation.x = in.F32();
  rotation.y = in.F32();
  rotation.z = in.F32();
  rotation.w = in.F32();
  direction = in.V3();
  color = in.V3();
  intensity = in.F32();
  ambient = in.V3();
  position = in.V3();
  bSphere_ = Sphere_K(position, 1.0f);
}

void Light_K::Clean() {
  nodes_.Flush();
  Object_K::Clean();
}

void Light_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Light_K::SetAmbiant(const Color& c) {
  ambient = Vec3f(std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f));
}

void Light_K::UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) {
  Node_K* node = spatial ? spatial->AsNode() : nullptr;
  bSphere_ = Sphere_K(position, 1.0f);
  Object_K::UpdateObject(node, datas);
  // Overwrites the direction Load read: only the rotation counts once the light has been updated.
  direction = rotation * Vec3f(0, 0, 1);
  // Only the upper end is limited: 0.5 at intensity 3 gives 1.5 and is cut to 1, while a negative
  // product stays negative.
  const Color effective{std::min(color.x * intensity, 1.0f), std::min(color.y * intensity, 1.0f),
                        std::min(color.z * intensity, 1.0f), 1.0f};
  auto refresh = [&](Node_K* n) {
    if (!n) return;
    auto* data = dynamic_cast<LightData_K*>(n->GetObjectDatas());
    if (!data) return;
    const Mat4x4& world = n->GetWorldMatrix();
    data->values.direction = world.RotateVector(direction);
    data->position = world.TransformPoint(position);
    data->values.color = effective;
    data->values.ambient = Color{ambient.x, ambient.y, ambient.z, 1.0f};
    data->lightFlags = flags_;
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
