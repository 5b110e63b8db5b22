#pragma once
// The per-node data of a console mesh, bound to "MeshData_K" at start-up.
// Beside the engine's data and its shadow-volume topology it holds the two
// stream lists and display lists of the node's shadow volume (silhouette
// quads and caps), which DrawVolume rebuilds from the light each time the
// node casts its shadow. The lists index the renderer's per-frame vertex
// blocks, so they stay valid until the transparent pass has replayed them.
#include "engine/geometry/MeshData_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/StreamList_K.h"

class MeshDataGC_K : public MeshData_K {
 public:
  static BaseObject_K* NewObject();
  ~MeshDataGC_K() override;
  void AfterEndLoad() override;

  // Extrudes the volume away from the light vector L (object space, towards
  // the light) into the two blocks and pushes the two passes of the
  // destination-alpha mask behind the link; returns the new link. A volume
  // whose silhouette or caps would pass their maxima draws nothing and
  // returns the link unchanged.
  long DrawVolume(DrawInfo_K& info, const Vec3f& L, long link, long silhouetteBlock, long silhouetteMax,
                  long capsBlock, long capsMax);
  // The same over positions given by the caller (a skin's deformed pose):
  // the volume's own points when null.
  long DrawVolume(DrawInfo_K& info, const Vec3f& L, long link, long silhouetteBlock, long silhouetteMax,
                  long capsBlock, long capsMax, const Vec4f* points, long nbPoints);

  // The points a skin deforms the volume into before extruding it.
  DynArray_K<Vec4f, 32, 0, 0, 32>& GetShadowVertices() { return shadowVertices_; }
  StencilStreamList_K& GetSilhouetteStream() { return silhouetteStream_; }
  StencilStreamList_K& GetCapsStream() { return capsStream_; }
  DisplayList_K& GetSilhouetteList() { return silhouetteList_; }
  DisplayList_K& GetCapsList() { return capsList_; }
  // What the last DrawVolume built: positions of the silhouette and caps.
  long GetSilhouetteCount() const { return silhouetteCount_; }
  long GetCapsCount() const { return capsCount_; }

 private:
  // Records count indices 0..count-1 as one primitive into the list.
  static void Record(DisplayList_K& list, uint8_t primitive, long count);

  DynArray_K<Vec4f, 32, 0, 0, 32> shadowVertices_;
  StencilStreamList_K silhouetteStream_;
  StencilStreamList_K capsStream_;
  DisplayList_K silhouetteList_;
  DisplayList_K capsList_;
  long silhouetteCount_ = 0;
  long capsCount_ = 0;
};
