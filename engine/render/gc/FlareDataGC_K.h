#pragma once
// The per-node data of a lens flare on the console: one display list per
// element, recorded anew each frame the flare draws, and the screen list of
// the full-screen pass. Its two static stream lists serve the flares'
// squares and the visibility queries of every deferred draw.
#include "engine/core/DynArray_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/StreamList_K.h"

// Position, colour 0 and texture coordinate 0, given directly.
class FlareStreamList_K : public StreamList_K {
 public:
  void SetStream() override {}
  void SetVtxDesc() override;
};

// Positions only, given directly.
class VizQueryStreamList_K : public StreamList_K {
 public:
  void SetStream() override {}
  void SetVtxDesc() override;
};

class FlareDataGC_K : public ObjectDatas_K {
 public:
  // Data flag: the screen list is recorded.
  static constexpr uint32_t DF_SCREEN_PASS = 0x100000;
  static constexpr long kListSize = 160;

  static BaseObject_K* NewObject();
  ~FlareDataGC_K() override;
  // One 160-byte list per element of the flare, and the screen list when
  // the data asks for the full-screen pass.
  void UpdatePointers(Object_K* object, long mode) override;
  // A new "FlareData_K" of this data's name, with its lists.
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;

  long GetNbLists() const { return lists_.GetSize(); }
  DisplayList_K& GetList(long i) { return lists_[i]; }
  DisplayList_K& GetScreenList() { return screen_; }

  static FlareStreamList_K FlareStreamList;
  static VizQueryStreamList_K VizQueryStreamList;

 private:
  DynArray_K<DisplayList_K, 4, 1, 1, 4> lists_;
  DisplayList_K screen_;
};
