/*
 * Loads a particle effect from its record, links its emitters to their materials, and on update
 * turns the instance's data into bounds and bounce planes. Load reads the emitters and plane
 * frames, EndLoad resolves the animation links and AfterEndLoad fetches the materials through
 * them, so the three run in that order. UpdateObject writes the bounding sphere and the world
 * planes into the node's ParticlesData_K. GetCollisions tests against that stored sphere, so its
 * answer is as fresh as the last update. Emitters here and elements in the data are matched by
 * index.
 */
#include "engine/render/Particles_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/RecordCursor_K.h"

// ParticlesEle_K

ParticlesEle_K::ParticlesEle_K() = default;

// The header takes 76 bytes: 2 + 2 + 4 + 16 x 4 + 4. The pointer list below follows the order of
// the stream, so moving an entry changes which value each field receives.
bool ParticlesEle_K::Load(void** cursor, const char* owner) {
  RecordCursor_K in(cursor);
  MaxQuantity = static_cast<int16_t>(in.U16());
  EmitRate = static_cast<int16_t>(in.U16());
  in.Bytes(Unused, sizeof Unused);
  for (float* f : {&Speed, &RotSpeed, &Shape0, &Shape1, &Shape2, &Shape3, &EmitRange, &Life, &SizeX, &SizeY,
                   &WobbleAmp, &WobblePeriod, &RandomPercent, &Gravity, &Reflex0, &Reflex1})
    *f = in.F32();
  Flag = in.U32();
  // The keyframers read on from the same cursor, so a header cut short must stop here.
  if (!in.ok) return false;
  // A negative pool size reserves nothing.
  if (MaxQuantity < 0) MaxQuantity = 0;
  // The life gravity comes last in the stream although it sits before the
  // colours in the emitter.
  bool ok = EmitLifeSpeed.Load(cursor, owner) && EmitFactors.Load(cursor, owner) && PartSxRVA.Load(cursor, owner) &&
            PartSy.Load(cursor, owner) && EmitColor.Load(cursor, owner) && PartColor.Load(cursor, owner) &&
            PartGravity.Load(cursor, owner);
  if (!ok) return false;
  RecordCursor_K link(cursor);
  MaterialAnim = link.Link();
  return link.ok;
}

// Without a class manager nothing can resolve the id that was read, so the link is nulled and
// AfterEndLoad ends with an empty material.
void ParticlesEle_K::EndLoad() {
  if (gCore->ClassMgr)
    gCore->ClassMgr->UpdateLink(MaterialAnim);
  else
    MaterialAnim.SetNull();
}

// Goes through the link that EndLoad resolved; a null animation gives an empty handle, which the
// effect counts as missing.
void ParticlesEle_K::AfterEndLoad() {
  const MaterialAnim_K* a = MaterialAnim.GetPtr();
  Material = a ? a->GetMaterial() : Material_KHdl();
}

void ParticlesEle_K::MarkHandles() {
  if (gCore->ClassMgr && !MaterialAnim.IsNull()) gCore->ClassMgr->MarkHandles(MaterialAnim);
}

void ParticlesEle_K::Clean() {
  EmitLifeSpeed.Flush();
  EmitFactors.Flush();
  PartSxRVA.Flush();
  PartSy.Flush();
  PartGravity.Flush();
  EmitColor.Flush();
  PartColor.Flush();
}

// Particles_K

BaseObject_K* Particles_K::NewObject() { return NewObjectOf<Particles_K>(); }

Particles_K::Particles_K() {
  type_ = OBJ_TYPE_PARTICLES;
  flags_ = (flags_ | OF_SCENE_OBJECT) & ~(OF_TEST_BOX | OF_DRAW);
}

Particles_K::~Particles_K() {
  emitters_.Flush();
  planes_.Flush();
}

// Every failure takes the same way out: the reason goes into why, both lists are emptied and the
// rest of the record is skipped.
void Particles_K::Load(void** cursor) {
  Object_K::Load(cursor);
  RecordCursor_K in(cursor);
  const char* name = GetDebugRscName();
  uint32_t n = 0;
  const char* why = nullptr;
  // An emitter takes at least 122 bytes (76 + 42 + 4), which lets a count too large for the record
  // be refused before the list is sized.
  if (!in.Count(n, ParticlesEle_K::kMinRecordSize) || !emitters_.SetSize(static_cast<long>(n), false)) {
    why = "the emitter count is beyond the record";
  } else {
    for (uint32_t i = 0; i < n && !why; ++i)
      if (!emitters_[i].Load(cursor, name)) why = "an emitter is cut short";
  }
  if (!why) {
    RecordCursor_K tail(cursor);
    uint32_t m = 0;
    if (!tail.Count(m, sizeof(float) * 16) || !planes_.SetSize(static_cast<long>(m), false)) {
      why = "the plane count is beyond the record";
    } else {
      for (uint32_t i = 0; i < m; ++i)
        for (auto& row : planes_[i].m)
          for (float& f : row) f = tail.F32();
      extra_ = tail.U32();
      if (!tail.ok) why = "the record ends before its last word";
    }
  }
  if (!why) return;
  ConsoleSink_K::PrintErrorString(0, "Particles_K %s: %s; the effect has no emitters", name, why);
  emitters_.SetSize(0, false);
  planes_.SetSize(0, false);
  // A room of ~0ul gives no distance to skip, so the cursor then stays where it is.
  const unsigned long left = in.Room();
  if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
}

void Particles_K::EndLoad() {
  Object_K::EndLoad();
  for (long i = 0; i < emitters_.GetSize(); ++i) emitters_[i].EndLoad();
}

void Particles_K::AfterEndLoad() {
  // Counted first, so that one message covers the whole effect.
  long missing = 0;
  for (long i = 0; i < emitters_.GetSize(); ++i) {
    emitters_[i].AfterEndLoad();
    if (!emitters_[i].Material.IsValid()) ++missing;
  }
  if (missing)
    ConsoleSink_K::PrintErrorString(0, "Particles_K %s: %ld of its %ld emitters name no material animation that drives a material",
                                GetDebugRscName(), missing, emitters_.GetSize());
}

void Particles_K::Clean() {
  Object_K::Clean();
  for (long i = 0; i < emitters_.GetSize(); ++i) emitters_[i].Clean();
  emitters_.SetSize(0, false);
  planes_.SetSize(0, false);
}

bool Particles_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  for (long i = 0; i < emitters_.GetSize(); ++i) emitters_[i].MarkHandles();
  return true;
}

bool Particles_K::HasEmittersFlag(unsigned long mask) const {
  for (long i = 0; i < emitters_.GetSize(); ++i)
    if (emitters_[i].Flag & mask) return true;
  return false;
}

// Each frame gives two vectors: frame 2 fills pairs[4] with its world position and pairs[5] with
// its Y axis. The normal is rescaled because a scaled matrix would stretch it.
void Particles_K::UpdatePlane(const Mat4x4& world, const DynArray_K<Mat4x4, 4, 0, 0, 16>& frames,
                              DynArray_K<Vec3f, 8, 0, 0, 32>& pairs) {
  const long n = frames.GetSize();
  if (n == 0 || !pairs.SetSize(2 * n)) return;
  for (long i = 0; i < n; ++i) {
    const Mat4x4 w = world * frames[i];
    pairs[2 * i] = w.GetRow3(3);
    Vec3f normal = w.RotateVector(Vec3f(0, 1, 0));
    normal.Normalize();  // a zero normal stays zero
    pairs[2 * i + 1] = normal;
  }
}

void Particles_K::UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) {
  Node_K* node = spatial ? spatial->AsNode() : nullptr;
  auto* data = dynamic_cast<ParticlesData_K*>(datas);
  if (!node || !data) return;
  // A reference into the data: the result stays there for GetCollisions and is copied to the
  // node's world sphere below.
  Sphere_K& s = data->GetBSphere();
  s.center = node->GetWorldTranslation();
  // The starting sphere is what an effect without elements ends up with; otherwise each element
  // works on it in turn.
  s.radius = 1.0f;
  const ParticlesDataEleArray_K& elements = data->GetElements();
  for (long i = 0; i < elements.GetSize(); ++i) elements[i].GetBSphere(s);
  node->GetWorldSphere() = s;
  // With the flag set, the pairs already stored stay as they are even when the node moves.
  if (!(data->GetFlags() & ParticlesData_K::DF_FROZEN_PLANES))
    UpdatePlane(node->GetWorldMatrix(), planes_, data->GetPlanes());
}

// Reports one hit at most, whatever the capacity. The effect's own sphere is tested first, so a
// distant query never walks the clusters.
long Particles_K::GetCollisions(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, const Vec3f&, float,
                                ColLineResult_K* results, long capacity, uint64_t wanted, uint64_t excluded) {
  if (!((wanted >> 32) & 0x10)) return 0;
  auto* data = dynamic_cast<ParticlesData_K*>(datas);
  if (!data || !results || capacity < 1) return 0;
  const Sphere_K& b = data->GetBSphere();
  const auto overlaps = [&sphere](const Vec3f& c, float r) {
    const float sum = sphere.radius + r;
    // Squares spare the root. The comparison is strict, so spheres that just touch do not count:
    // radii 1 and 2 at distance 3 give 9 < 9.
    return (c - sphere.center).GetNorm2() < sum * sum;
  };
  if (!overlaps(b.center, b.radius)) return 0;
  const ParticlesDataEleArray_K& elements = data->GetElements();
  const uint32_t wantedLow = static_cast<uint32_t>(wanted), excludedLow = static_cast<uint32_t>(excluded);
  for (long i = 0; i < emitters_.GetSize() && i < elements.GetSize(); ++i) {
    const Material_K* m = emitters_[i].Material.GetPtr();
    // An emitter without a material is treated as having the three lowest bits, so a wanted mask
    // of 2 accepts it and an excluded mask of 1 rejects it.
    const uint32_t word = m ? *m->GetCollisionFlag() : 7u;
    if (!(word & wantedLow) || (word & excludedLow)) continue;
    const ParticlesSphere_K* list = elements[i].GetSphList();
    // A negative first ends the list early; a full list ends at kNbSpheres.
    for (long k = 0; k < ParticlesDataEle_K::kNbSpheres && list[k].first >= 0; ++k) {
      if (!overlaps(list[k].center, list[k].radius)) continue;
      ColLineResult_K& r = results[0];
      r.found = 1;
      r.flags = (uint64_t{0x10} << 32) | word;
      r.node = node;
      r.object = this;
      r.index = -1;
      r.extra = 0;
      return 1;
    }
  }
  return 0;
}
