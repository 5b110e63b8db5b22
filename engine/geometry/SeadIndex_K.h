#pragma once
// The voxel index of a patch surface: a regular grid of voxels laid over an
// oriented box around the surface, each voxel listing the patches that reach
// into it. A sphere query gathers the patches of the voxels that the sphere's
// box overlaps, a segment query those of the voxels the segment crosses, in
// order along it; either leaves a list of distinct patch numbers in the index
// for the caller to read before the next query. Built offline; at run time
// only the result list and its seen set change, and no query allocates.
//
// Voxel (i, j, k) along x, y, z has the number i + k * x count + j * y stride
// (x fastest, then z, then y). Queries work in the surface's local frame.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/geometry/Segment_K.h"

struct BoundedCursor_K;

// Integer voxel coordinates (w unused).
struct Vec4i {
  int32_t x, y, z, w;
};

// One voxel: where its patch numbers start in the patch list, and how many.
struct SeadVoxel_K {
  int16_t first;
  int16_t count;
};

class SeadIndex_K : public MemObject_K {
 public:
  // Bytes of the stored block between the patch numbers and the patch total.
  static constexpr unsigned long kBlockSize = 208;

  SeadIndex_K();

  // The result of the last query: its count and its first entry.
  long GetNbIndexList() const { return indexCount_; }
  const int16_t* GetIndexList() const { return indexList_.GetArrayPtr(); }
  // The patch total the index was built for.
  long GetNbPatches() const { return indexList_.GetSize(); }

  // Reads the stored index. A stored index that does not hold together is
  // refused: false, why set, and the index left empty.
  bool Load(BoundedCursor_K& in, const char*& why);
  bool Load(void** cursor);

  // Sphere query, in the box's frame of queries.
  void SetZone(const Sphere_K& sphere);
  // Segment query; false (the result untouched) when the segment misses the
  // box, or the index holds no voxels.
  bool RayCast(const Segment_K& segment);
  // Clips the segment to the box; the piece is given in the box's local frame.
  bool RayCasted(const Segment_K& segment, Segment_K& local) const;
  // The voxel walk from the start voxel (fractional position inside it) over
  // the voxel difference to the end voxel, extent in voxel units.
  void VoxelTrace(const Vec4i& start, const Vec4f& fraction, const Vec4i& difference, const Vec4f& extent);

  Vec4i GetCounts() const { return {xCount_, yCount_, zCount_, 0}; }

 private:
  // Appends the voxel's unseen patch numbers; numbers out of range are passed over.
  void Visit(long voxel);
  // Clears the seen bits of the result.
  void ClearSeen();
  void Empty();

  DynArray_K<SeadVoxel_K, 32, 0, 0, 4> voxels_;
  DynArray_K<int16_t, 32, 0, 0, 4> patches_;
  Vec4f reserved_[3];
  Mat4x4 rotation_;
  Vec4f half_;
  Vec4f limit_;
  Vec4f centre_;
  Vec4f reservedVector_;
  Vec4f perUnit_;
  int32_t yStride_ = 0;
  int32_t xCount_ = 0;
  int32_t yCount_ = 0;
  int32_t zCount_ = 0;
  int32_t indexCount_ = 0;
  BitArray_K seen_;
  DynArray_K<int16_t, 32, 0, 0, 4> indexList_;
};
