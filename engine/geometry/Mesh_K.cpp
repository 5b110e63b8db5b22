/*
 * Loads a mesh, resolves its materials, fades it with distance and answers collision queries.
 * Loading runs in stages: LoadMesh reads and checks the record, EndLoadLinks and EndLoad turn the
 * stored material ids into handles, and AfterEndLoad gives skin pieces their material numbers.
 * Collision queries arrive in world space, are cut short by a bounding sphere and are worked out
 * in the node's local space. The line, moving-sphere and sphere queries visit cylinders, boxes,
 * spheres and then the triangle tree, while the listing methods each collect one kind of shape.
 */
#include "engine/geometry/Mesh_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/CollisionFastTriangle_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MovingSphere_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/SurfaceServices_K.h"

BaseObject_K* Mesh_K::NewObject() { return NewObjectOf<Mesh_K>(); }

Mesh_K::Mesh_K() {
  type_ = OBJ_TYPE_MESH;
  flags_ |= OF_MESH;
}

Mesh_K::~Mesh_K() { Empty(); }

long Mesh_K::GetNbNormals() { return normals_.GetSize(); }

// The vertices are not touched here, so a refused Load has to flush them itself.
void Mesh_K::Empty() {
  normals_.Flush();
  uvs_.Flush();
  strips_.Flush();
  stripExts_.Flush();
  materials_.Flush();
  spheres_.Flush();
  boxes_.Flush();
  cylinders_.Flush();
  tree_.Flush();
  colVertices_.Flush();
}

void Mesh_K::Clean() {
  Points_K::Clean();
  Empty();
}

// ------------------------------------------------------------------- loading

namespace {

template <class A, class F>
bool ReadArray(BoundedCursor_K& in, A& out, unsigned long itemBytes, F read) {
  // itemBytes is the least an item takes in the record, so a count the record cannot hold is
  // refused before the array is resized.
  const uint32_t n = in.Count(itemBytes, Points_K::kMaxElements);
  if (!in.ok) return false;
  // A failed resize also clears in.ok, so a nested array that fails makes the enclosing one fail
  // too, although the reader passed in returns nothing.
  if (!out.SetSize(static_cast<long>(n), false)) return in.ok = false;
  for (uint32_t i = 0; i < n; ++i) read(out[i]);
  return in.ok;
}

}  // namespace

bool Mesh_K::LoadMesh(BoundedCursor_K& in, const char*& why) {
  // The reads follow the order of the record and cannot be rearranged. why is set ahead of a read
  // so that an early return already carries its message, and CheckIndices replaces it with null at
  // the end when the indices fit.
  if (!LoadPoints(in, why)) return false;
  why = "texture coordinate count beyond the record";
  if (!ReadArray(in, uvs_, 8, [&](Vec2f& uv) {
        uv.x = in.F32();
        uv.y = in.F32();
      }))
    return false;
  why = "normal count beyond the record";
  if (!ReadArray(in, normals_, 12, [&](Vec3f& n) { n = in.V3(); })) return false;
  why = "strips beyond the record";
  // A strip takes at least its index count and its two words.
  if (!ReadArray(in, strips_, 12, [&](Strip_K& s) {
        if (!ReadArray(in, s.indices, 2, [&](int16_t& i) { i = in.S16(); })) return;
        s.material = in.U32();
        s.second = in.U32();
      }))
    return false;
  // Skin pieces store one more word per strip after all the strips. It replaces the material read
  // above and stays a name id until AfterEndLoad.
  if (flags_ & OF_SKIN_PIECE) {
    why = "the strips' material names beyond the record";
    for (long i = 0; i < strips_.GetSize(); ++i) strips_[i].material = in.U32();
    if (!in.ok) return false;
  }
  why = "strip extensions beyond the record";
  if (!ReadArray(in, stripExts_, 4, [&](StripExt_K& e) {
        ReadArray(in, e.vertices, 8, [&](Vtx_K& v) { in.Bytes(v.bytes, sizeof v.bytes); });
      }))
    return false;
  why = "material count beyond the record";
  // The handle only carries the stored id for now and cannot be used as a handle before the link
  // stages have run.
  if (!ReadArray(in, materials_, 4, [&](BaseObject_KHdl& m) { m.SetWord(in.U32()); })) return false;
  why = "distances beyond the record";
  nearDist_ = in.F32();
  farDist_ = in.F32();
  shadowSize_ = in.S32();
  for (uint32_t& w : unread_) w = in.U32();
  if (!in.ok) return false;
  why = "collision primitives beyond the record";
  const char* owner = "Mesh_K";
  if (!LoadColPrimitives(spheres_, in.cursor, owner) || !LoadColPrimitives(boxes_, in.cursor, owner) ||
      !LoadColPrimitives(cylinders_, in.cursor, owner))
    return false;
  if (!tree_.Load(in, why)) return false;
  why = "collision vertex count beyond the record";
  if (!ReadArray(in, colVertices_, 6, [&](Vec3f_S16_K& v) {
        v.x = in.S16();
        v.y = in.S16();
        v.z = in.S16();
      }))
    return false;
  why = CheckIndices();
  return why == nullptr;
}

const char* Mesh_K::CheckIndices() const {
  // Strip indices are signed 16-bit values, so both ends need a test: with 100 vertices, 0 to 99
  // pass while -1 and 100 are refused. The tree is then checked against the collision vertices and
  // materials, and a null answer means the mesh is consistent.
  const long nv = vertices_.GetSize();
  for (long i = 0; i < strips_.GetSize(); ++i) {
    const auto& indices = strips_[i].indices;
    for (long k = 0; k < indices.GetSize(); ++k)
      if (indices[k] < 0 || indices[k] >= nv) return "a strip names a vertex beyond the vertices";
  }
  return tree_.Check(colVertices_.GetSize(), materials_.GetSize());
}

void Mesh_K::Load(void** cursor) {
  Object_K::Load(cursor);
  Empty();
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "";
  if (LoadMesh(in, why)) return;
  MeshServices_K::ReportRefused("Mesh_K", *this, why);
  // LoadPoints may already have filled the vertex data, which Empty does not cover, so that is
  // flushed as well and a refused mesh keeps no part of its shape.
  Empty();
  vertices_.Flush();
  tbvtx_.Flush();
  morpher_.Flush();
  in.SkipRest();
}

void Mesh_K::EndLoadLinks() {
  Object_K::EndLoadLinks();
  for (long i = 0; i < materials_.GetSize(); ++i) {
    // The id is taken out before the handle is cleared, since the other order would lose it.
    // Clearing keeps the raw id from being taken for a handle.
    const Name_K id = Name_K::FromID(materials_[i].GetWord());
    materials_[i].SetNull();
    Links.UpdateLinkFromId(materials_[i], id);
  }
}

void Mesh_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  for (long i = 0; i < materials_.GetSize(); ++i) {
    // Without a class manager nothing can resolve the link, so the handle is made null instead of
    // being left pending.
    if (cm)
      cm->UpdateLink(materials_[i]);
    else
      materials_[i].SetNull();
  }
}

void Mesh_K::AfterEndLoad() {
  Object_K::AfterEndLoad();
  // This may run only once per load, because a second pass would read the material numbers as name
  // ids. Meshes without the flag keep their stored words.
  if (!(flags_ & OF_SKIN_PIECE)) return;
  const MeshServices_K& services = MeshServices_K::Get();
  for (long i = 0; i < strips_.GetSize(); ++i)
    strips_[i].material = static_cast<uint32_t>(services.GetMaterialId(Name_K::FromID(strips_[i].material)));
}

bool Mesh_K::MarkHandles() {
  // A false from the base ends the work before the materials are reached. Without a class manager
  // the answer is still true, with no material marked.
  if (!Object_K::MarkHandles()) return false;
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (!cm) return true;
  for (long i = 0; i < materials_.GetSize(); ++i)
    if (!materials_[i].IsNull()) cm->MarkHandles(materials_[i]);
  return true;
}

uint32_t Mesh_K::GetFaceCollisionFlag(const FaceCol_K& face) const {
  // The face holds an index into this mesh's materials, and one beyond them counts as having no
  // collision flags.
  if (face.material >= materials_.GetSize()) return 0;
  return MeshServices_K::Get().GetCollisionFlag(materials_[face.material]);
}

// ---------------------------------------------------------------------- fade

float Mesh_K::Fade(float N, float F, float D, float A, const FadeView_K& v) {
  // Each of the three distances is off when 0. Beyond g * F the alpha is 0. D fades out over one
  // unit: with s and g at 1 and D = 50, d = 50.25 gives 0.75 and d = 51 gives 0. N fades in the
  // same way, but only where D has not begun to fade: N = 10 gives 0 up to d = 10, 0.5 at 10.5 and
  // 1 from 11 on.
  const float d = v.distance, s = v.scale, g = v.factor;
  if (F != 0.0f && g * F < d) return 0.0f;
  float f = D == 0.0f ? 1.0f : Clamp(1.0f - (d - D * s * g), 0.0f, 1.0f);
  if (f >= 1.0f && N != 0.0f) f = Clamp(d - s * N, 0.0f, 1.0f);
  return f * A;
}

void Mesh_K::DrawFade(DrawInfo_K& info, const ObjectDatas_K* datas, float N, float F, float D) {
  const float A = datas ? datas->GetDfltColor().a : 1.0f;
  // With no distance set and full opacity the draw's alpha is left as it was. The same happens
  // below when there is no view to fade by, even if A is under 1.
  if (D == 0.0f && F == 0.0f && N == 0.0f && A >= 1.0f) return;
  const MeshServices_K& services = MeshServices_K::Get();
  FadeView_K view;
  if (!services.GetFadeView(info, view)) return;
  services.SetDrawAlpha(info, Fade(N, F, D, A, view));
}

void Mesh_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) { DrawFade(info, datas, nearDist_, farDist_, fadeDist_); }

// ----------------------------------------------------------------- collision

namespace {

// Has to match the capacity of the contact list, because GetCollisionSphere compares against it to
// recognise a full one.
constexpr long kContactCapacity = 256;
// The line, moving-sphere and sphere queries return at once when none of these bits is wanted, so
// the triangle tree is not walked then either.
constexpr uint32_t kFamilies = COLHI_MESH_CYLINDERS | COLHI_MESH_BOXES | COLHI_MESH_SPHERES;

inline bool Wants(uint32_t high, uint32_t kind) { return (high & kind) != 0; }

// The contact the generator just wrote (the last entry when the list was
// full) is this mesh's primitive i.
void Tag(ColSphereResultArray_K& results, Object_K* object, long i) {
  ColSphereResult_K& c = results[results.GetSize() - 1];
  c.object = object;
  c.index = i;
}

}  // namespace

bool Mesh_K::TouchesBSphere(const Sphere_K& local) const {
  // Squared lengths avoid a root, and the comparison is strict: radii 2 and 3 with centres 5 apart
  // give 25 < 25, so spheres that just touch do not count.
  const float r = local.radius + bSphere_.radius;
  return (local.center - bSphere_.center).GetNorm2() < r * r;
}

bool Mesh_K::SkipsQuery(const ObjectDatas_K* datas) const {
  // Missing data counts as visible. The methods that list boxes, spheres and triangles do not ask
  // this, so they still answer for hidden nodes and skin pieces.
  return (flags_ & OF_SKIN_PIECE) || (datas && (datas->GetFlags() & ObjectDatas_K::DF_HIDDEN));
}

long Mesh_K::GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                               uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node || SkipsQuery(datas) || !Wants(high, kFamilies)) return 0;
  const MeshServices_K& services = MeshServices_K::Get();
  // This rejection runs in world space, so a segment that misses the node costs no conversion.
  if (!SegmentVsSphere(segment, services.GetWorldSphere(node))) return 0;
  Segment_K local;
  services.GetLocal(node, segment, local);

  // One report is shared by all the tests. note stamps it after each primitive test that returns
  // true, so among the primitives the index and flags belong to the last one that did.
  CollisionReport_K rep;
  auto note = [&](long i, uint32_t kind, uint32_t flags) {
    rep.index = i;
    rep.flags = ColMask(kind, flags);
  };
  if (Wants(high, COLHI_MESH_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i)
      if (ColFlagsPass(cylinders_[i].flags, wanted, excluded) && SegmentVsCylindre(local, cylinders_[i].cyl, rep))
        note(i, COLHI_MESH_CYLINDERS, cylinders_[i].flags);
  if (Wants(high, COLHI_MESH_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i)
      if (ColFlagsPass(boxes_[i].flags, wanted, excluded) && SegmentVsBox(local, boxes_[i].box, rep))
        note(i, COLHI_MESH_BOXES, boxes_[i].flags);
  if (Wants(high, COLHI_MESH_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i)
      if (ColFlagsPass(spheres_[i].flags, wanted, excluded) && SegmentVsSphere(local, spheres_[i].sphere, rep))
        note(i, COLHI_MESH_SPHERES, spheres_[i].flags);
  tree_.Intersect(local, colVertices_.GetArrayPtr(), colVertices_.GetSize(), rep, materials_, wanted, excluded);
  if (rep.IsIntersect()) result.SetFromLocal(rep, node, this, datas);
  // This is the state of result, not of this mesh alone: a hit already recorded in it by an
  // earlier query also makes the answer true.
  return result.found;
}

long Mesh_K::GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                      ColLineResult_K& result, uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node || !Wants(high, kFamilies) || SkipsQuery(datas)) return 0;
  const MeshServices_K& services = MeshServices_K::Get();
  Capsule_K local;
  // The casts convert only the segment part, so the radius is scaled separately. A world radius of
  // 2 at node scale 4 becomes 0.5, and a scale of 0 keeps the radius as it is to avoid the
  // division.
  services.GetLocal(node, static_cast<const Segment_K&>(capsule), static_cast<Segment_K&>(local));
  const float scale = services.GetWorldScale(node);
  local.radius = scale != 0.0f ? capsule.radius / scale : capsule.radius;
  if (!SphereVsCapsule(bSphere_, local)) return 0;

  CollisionReport_K rep;
  auto note = [&](uint32_t kind, uint32_t flags) { rep.flags = ColMask(kind, flags); };
  if (Wants(high, COLHI_MESH_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i)
      if (ColFlagsPass(cylinders_[i].flags, wanted, excluded) &&
          MovingSphereVsCylindre(local, cylinders_[i].cyl, rep))
        note(COLHI_MESH_CYLINDERS, cylinders_[i].flags);
  if (Wants(high, COLHI_MESH_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i)
      if (ColFlagsPass(boxes_[i].flags, wanted, excluded) && MovingSphereVsBox(local, boxes_[i].box, rep))
        note(COLHI_MESH_BOXES, boxes_[i].flags);
  if (Wants(high, COLHI_MESH_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i)
      if (ColFlagsPass(spheres_[i].flags, wanted, excluded) && MovingSphereVsSphere(local, spheres_[i].sphere, rep))
        note(COLHI_MESH_SPHERES, spheres_[i].flags);
  tree_.Intersect(local, colVertices_.GetArrayPtr(), colVertices_.GetSize(), rep, materials_, wanted, excluded);
  if (!rep.IsIntersect()) return 0;
  // The moving-sphere result keeps the index it had.
  rep.index = result.index;
  return result.SetFromLocal(rep, node, this, datas) ? 1 : 0;
}

long Mesh_K::GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) {
  const uint32_t high = ColMaskHigh(wanted);
  if (!node || SkipsQuery(datas) || !Wants(high, kFamilies)) return 0;
  Sphere_K local;
  MeshServices_K::Get().GetLocal(node, sphere, local);
  if (!TouchesBSphere(local)) return 0;

  // Marks where this query's contacts begin, so that the final update can tell them from entries
  // already in the list.
  const long first = results.GetSize();
  if (Wants(high, COLHI_MESH_CYLINDERS))
    for (long i = 0; i < cylinders_.GetSize(); ++i)
      if (ColFlagsPass(cylinders_[i].flags, wanted, excluded) &&
          SphereVsCylindre(local, cylinders_[i].cyl, results, ColMask(COLHI_MESH_CYLINDERS, cylinders_[i].flags)))
        Tag(results, this, i);
  if (Wants(high, COLHI_MESH_BOXES))
    for (long i = 0; i < boxes_.GetSize(); ++i)
      if (ColFlagsPass(boxes_[i].flags, wanted, excluded) &&
          SphereVsBox(local, boxes_[i].box, results, ColMask(COLHI_MESH_BOXES, boxes_[i].flags)))
        Tag(results, this, i);
  if (Wants(high, COLHI_MESH_SPHERES))
    for (long i = 0; i < spheres_.GetSize(); ++i)
      if (ColFlagsPass(spheres_[i].flags, wanted, excluded) &&
          SphereVsSphere(local, spheres_[i].sphere, results, ColMask(COLHI_MESH_SPHERES, spheres_[i].flags)))
        Tag(results, this, i);
  // Contacts from the tree start here. They are given only their owner, and their index stays as
  // the walk left it, unlike those that go through Tag.
  const long before = results.GetSize();
  tree_.Intersects(local, colVertices_.GetArrayPtr(), colVertices_.GetSize(), results, materials_, wanted, excluded);
  for (long i = before; i < results.GetSize(); ++i) results[i].object = this;
  // A full list: the walk's contacts went to the last entry.
  if (before == kContactCapacity && !results[before - 1].node) results[before - 1].object = this;
  return UpdateLocalCollisionSphereSA(results, first, node) ? 1 : 0;
}

long Mesh_K::GetCollisionBoxes(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere, BoxFlagArray_K& out,
                               uint64_t wanted, uint64_t) {
  // The exclusion mask is not used here. The overlap is tested in local space, but the box is
  // listed in world space, and one that Add refuses with a negative answer is not counted.
  if (!node) return 0;
  const MeshServices_K& services = MeshServices_K::Get();
  Sphere_K local;
  services.GetLocal(node, sphere, local);
  if (!TouchesBSphere(local)) return 0;
  const Mat4x4& M = services.GetWorldMatrix(node);
  long added = 0;
  for (long i = 0; i < boxes_.GetSize(); ++i) {
    if (!(boxes_[i].flags & ColMaskLow(wanted)) || !SphereVsBox(local, boxes_[i].box)) continue;
    BoxFlag_K listed;
    listed.box = boxes_[i].box * M;
    listed.flags = boxes_[i].flags;
    if (out.Add(listed) >= 0) ++added;
  }
  return added;
}

long Mesh_K::GetCollisionSpheres(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere, SphereFlagArray_K& out,
                                 uint64_t wanted, uint64_t) {
  if (!node) return 0;
  const MeshServices_K& services = MeshServices_K::Get();
  Sphere_K local;
  services.GetLocal(node, sphere, local);
  if (!TouchesBSphere(local)) return 0;
  const Mat4x4& M = services.GetWorldMatrix(node);
  long added = 0;
  for (long i = 0; i < spheres_.GetSize(); ++i) {
    // The overlap is strict, as in TouchesBSphere. Only the low word of wanted is compared with
    // the flags, so the family bits in the high word have no effect.
    const Sphere_K& s = spheres_[i].sphere;
    const float r = s.radius + local.radius;
    if (!(spheres_[i].flags & ColMaskLow(wanted)) || !((s.center - local.center).GetNorm2() < r * r)) continue;
    if (out.Add(SphereFlag_K{M * s, spheres_[i].flags}) >= 0) ++added;
  }
  return added;
}

long Mesh_K::GetCollisionTriangles(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere, TriangleFlagArray_K& out,
                                   uint64_t wanted, uint64_t excluded) {
  // Triangles are listed in contact mode 1 only; in another mode the answer is 0 and out is left
  // alone.
  if (!node || GetTriangleContactMode() != 1) return 0;
  Sphere_K local;
  MeshServices_K::Get().GetLocal(node, sphere, local);
  if (!TouchesBSphere(local)) return 0;
  // The answer is the growth of the list, so triangles added by earlier calls are not counted
  // again.
  const long before = out.GetSize();
  tree_.Intersects(node, local, sphere, colVertices_.GetArrayPtr(), colVertices_.GetSize(), out, materials_, wanted,
                   excluded);
  return out.GetSize() - before;
}
