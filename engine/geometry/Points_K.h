#pragma once
// The object kind that owns a set of vertices, which meshes, rotating shapes
// and patch surfaces derive from and load first: the positions, the TBVtx
// records beside them and the morph-target description of the set (base
// values and, per target, the name animation addresses it by and its own
// values). The TBVtx and morph values are held as stored; the renderer gives
// them their meaning.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "engine/geometry/Object_K.h"

struct BoundedCursor_K;

// One 16-byte morph value, as stored.
struct MorphValue_K {
  uint8_t bytes[16];
};

// One 16-byte TBVtx record, as stored.
struct TBVtx {
  uint8_t bytes[16];
};

using MorphValueArray_K = DynArray_K<MorphValue_K, 32, 0, 0, 4>;

struct MorphTargetDesc_K {
  Name_K name;
  // The animation manager's number for the name (-1 without the manager).
  int16_t meshId = -1;
  MorphValueArray_K values;
};

class Morpher_K {
 public:
  // Base value count and values, target count, then per target its name id,
  // value count and values. False when the data does not fit the record.
  bool Load(BoundedCursor_K& in);
  void Flush();

  MorphValueArray_K& GetBaseValues() { return base_; }
  const DynArray_K<MorphTargetDesc_K, 8, 1, 1, 4>& GetTargets() const { return targets_; }

 private:
  MorphValueArray_K base_;
  DynArray_K<MorphTargetDesc_K, 8, 1, 1, 4> targets_;
};

class Points_K : public Object_K {
 public:
  // The most elements an array of a vertex set (and of the kinds built on it) holds.
  static constexpr uint32_t kMaxElements = 262143;
  using VertexArray_K = DynArray_K<Vec3f, 32, 0, 0, 32>;

  static BaseObject_K* NewObject();

  ~Points_K() override;
  // A vertex set that does not fit its record is reported and left empty.
  void Load(void** cursor) override;
  // Frees the vertices and TBVtx records; the morph data stays.
  void Clean() override;
  virtual long GetNbNormals();

  VertexArray_K& GetVertices() { return vertices_; }
  const VertexArray_K& GetVertices() const { return vertices_; }
  const DynArray_K<TBVtx, 32, 0, 0, 4>& GetTBVtx() const { return tbvtx_; }
  Morpher_K& GetMorpher() { return morpher_; }

 protected:
  // Reads the vertex set's stream; false, with why set, when it does not fit
  // the record.
  bool LoadPoints(BoundedCursor_K& in, const char*& why);

  VertexArray_K vertices_;
  DynArray_K<TBVtx, 32, 0, 0, 4> tbvtx_;
  Morpher_K morpher_;
};

// The per-node data of a vertex set; the kinds built on vertex sets derive
// their data from it. It keeps no light cache, so freeing an entry does nothing.
class PointsDatas_K : public ObjectDatas_K {
 public:
  static BaseObject_K* NewObject();
  void FreeLightCacheEntry(uint16_t) override {}
};
