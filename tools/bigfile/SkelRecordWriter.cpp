/*
 * Builds a bone hierarchy and serializes it with the rest of a skeleton. AddBone links bones by
 * their index in the vector, and those indices are written unchanged, so the bones must not be
 * reordered after linking. The helpers share one RecordBytes and append in stream order.
 */
#include "tools/bigfile/SkelRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

// The parent must already be in the list, as its index is used unchecked. Roots are not linked to
// one another as siblings.
int SkelRecord::AddBone(uint32_t name, int parent, float x, float y, float z) {
  const int index = static_cast<int>(bones.size());
  SkelBoneRecord b;
  b.name = name;
  b.parent = parent;
  b.translation[0] = x;
  b.translation[1] = y;
  b.translation[2] = z;
  if (parent >= 0) {
    SkelBoneRecord& p = bones[static_cast<std::size_t>(parent)];
    if (p.headSon < 0) {
      p.headSon = index;
    } else {
      // Walks to the last son so that sons keep the order they were added in. If bone 0 has sons 1
      // and 2, adding bone 3 sets next of 2 to 3 and prev of 3 to 2.
      int last = p.headSon;
      while (bones[static_cast<std::size_t>(last)].next >= 0) last = bones[static_cast<std::size_t>(last)].next;
      bones[static_cast<std::size_t>(last)].next = index;
      b.prev = last;
    }
  }
  // Appending comes last because it may reallocate the vector, which would invalidate the
  // reference to the parent.
  bones.push_back(b);
  return index;
}

namespace {

void Floats(RecordBytes& w, const float* f, int n) {
  for (int i = 0; i < n; ++i) w.F32(f[i]);
}

void Bone(RecordBytes& w, const SkelBoneRecord& b) {
  w.U32(b.userDefine);
  // The 160-byte image.
  Floats(w, b.rotation, 4);
  Floats(w, b.scale, 3);
  w.U32(b.flags);
  Floats(w, b.translation, 3);
  // A spare word fills out each group of three floats to 16 bytes, here and in the two loops
  // below.
  w.U32(b.spare[0]);
  // The world rotation matrix, row by row, of the world rotation.
  const float x = b.worldRotation[0], y = b.worldRotation[1], z = b.worldRotation[2], s = b.worldRotation[3];
  // Assumes a unit quaternion. A quarter turn about Z (z = s = 0.7071) gives the rows (0,1,0),
  // (-1,0,0), (0,0,1): each row is the image of an axis.
  const float rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + s * z), 2 * (x * z - s * y)},
                            {2 * (x * y - s * z), 1 - 2 * (x * x + z * z), 2 * (y * z + s * x)},
                            {2 * (x * z + s * y), 2 * (y * z - s * x), 1 - 2 * (x * x + y * y)}};
  for (int r = 0; r < 3; ++r) {
    Floats(w, rows[r], 3);
    w.U32(b.spare[1 + r]);
  }
  Floats(w, b.worldRotation, 4);
  for (int r = 0; r < 3; ++r) {
    Floats(w, b.reserved[r], 3);
    w.U32(b.spare[4 + r]);
  }
  // Written as given: neither this function nor AddBone derives it from the rotation or
  // translation.
  Floats(w, b.world, 16);
  w.S32(b.headSon);
  w.S32(b.parent);
  w.S32(b.next);
  w.S32(b.prev);
  w.U32(b.name);
}

void Spheres(RecordBytes& w, const std::vector<SkelSphereRecord>& spheres) {
  w.U32(static_cast<uint32_t>(spheres.size()));
  for (const SkelSphereRecord& s : spheres) {
    Floats(w, s.sphere, 4);
    w.U32(s.flags);
    w.U32(s.name);
    w.U32(s.bone);
  }
}

void Ids(RecordBytes& w, const std::vector<uint32_t>& ids) {
  w.U32(static_cast<uint32_t>(ids.size()));
  for (uint32_t id : ids) w.U32(id);
}

}  // namespace

std::vector<uint8_t> WriteSkelRecord(const SkelRecord& r) {
  std::vector<uint8_t> out = WriteObjectDatas(r.base);
  RecordBytes w{out};
  Floats(w, r.sphere, 4);
  w.U32(r.boneCountOverride >= 0 ? static_cast<uint32_t>(r.boneCountOverride) : static_cast<uint32_t>(r.bones.size()));
  for (const SkelBoneRecord& b : r.bones) Bone(w, b);
  Ids(w, r.materials);
  Ids(w, r.subObjects);
  // Nested counts: the number of lists, then each list with its own length, so an empty list still
  // takes one word.
  w.U32(static_cast<uint32_t>(r.boneLists.size()));
  for (const std::vector<uint32_t>& list : r.boneLists) Ids(w, list);
  Ids(w, r.morphTargets);
  Spheres(w, r.contactSpheres);
  Spheres(w, r.namedSpheres);
  w.U32(static_cast<uint32_t>(r.boxes.size()));
  for (const SkelBoxRecord& b : r.boxes) {
    Floats(w, b.box, 16);
    w.U32(b.flags);
    w.U32(b.name);
    w.U32(b.bone);
  }
  return out;
}
