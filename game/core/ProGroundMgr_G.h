#pragma once
// The ground decoration of one game: up to 128 copies of each of three small
// decoration objects of the level ("PROCEDURAL_1" to "PROCEDURAL_3"), each
// for its type of ground, scattered on a jittered 1.5-unit grid around the
// camera of the game's first viewport, turned and tilted to the ground, lit
// by the smallest light volume around them, faded out with distance and
// withdrawn (hidden and suspended) once they leave the view. Ground probes
// are cached in an 8 × 8 table of grid cells.
#include <cstdint>

#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"

class FrustrumPlane_K;
class Viewport_K;
class World_K;

// One ground probe, per grid cell.
struct GROUNDINFO {
  float x = -100000.0f;
  float altitude = 0.0f;
  float z = -100000.0f;
  Vec3f normal{0, 1, 0};
  BaseObject_KHdl object;
  uint32_t groundType = 0;
  uint8_t occupied = 0;
  uint8_t invalid = 0;
};

// One decoration copy.
struct ProGroundCopy_G {
  Agent_KHdl agent;
  Node_KHdl node;
  uint32_t groundType = 0;
  uint32_t nameId = 0;
  Vec3f position{0, 0, 0};
  uint8_t placed = 0;
};

// A row of the decoration table.
struct ProceduralRow_G {
  const char* name;
  uint32_t groundType;
  uint32_t mask;
  long copies;
};

class ProGroundMgr_G : public ObjectGame_K {
 public:
  static constexpr long kCells = 8;
  static constexpr float kGridStep = 1.5f;
  static constexpr float kReach2 = 20.25f;  // 4.5 units
  static constexpr float kOpaqueUpTo = 3.375f;
  static constexpr float kFadeLength = 1.125f;
  static constexpr uint32_t kGroundMask = 0xC000000;
  // The table, ended by a row without a name.
  static const ProceduralRow_G procedural[];

  static BaseObject_K* NewObject();
  ~ProGroundMgr_G() override;
  void Init() override;
  void Reset() override {}
  bool MarkHandles() override;
  void Update(float dt) override;
  void SetGame(const Game_KHdl& game) override;

  void AddLinkedObjectStack(const Name_K& name, long groundType);
  // Probes the ground under the point (its y becomes the probe's start): 0
  // when a copy may stand there, non-zero otherwise; *cell is always the
  // point's grid cell.
  long GetAltAndFlags(Vec3f& point, GROUNDINFO** cell);

  // The grid cell of a point: each coordinate times 2/3, rounded half away
  // from zero, masked to 0..7.
  static long CellIndex(float v);
  // The jitter word of a grid point; the same point always gives the same one.
  static uint32_t GridHash(float x, float z);
  // The alpha of a copy at that distance: opaque up to 3.375, clear at 4.5.
  static float FadeAlpha(float distance);

  long GetNbCopies() const { return copies_.GetSize(); }
  const ProGroundCopy_G& GetCopy(long i) const { return copies_[i]; }
  GROUNDINFO& GetCell(long ix, long iz) { return cells_[ix & 7][iz & 7]; }
  // Sets the camera height the probes start from (the update takes it from
  // the viewport).
  void SetCameraPosition(const Vec3f& p) { cameraPos_ = p; }
  void SetWorld(World_K* world) { world_ = world; }

 private:
  void Withdraw(ProGroundCopy_G& copy);
  void Place(ProGroundCopy_G& copy, const Vec3f& at, const GROUNDINFO& ground, uint32_t h);
  static void SetAlpha(const ProGroundCopy_G& copy, float alpha);
  bool InView(const FrustrumPlane_K& frustum, const Vec3f& d) const;
  void ResetCells();

  DynArray_K<ProGroundCopy_G, 8, 1, 1, 4> copies_;
  Viewport_K* viewport_ = nullptr;
  Vec3f cameraPos_{0, 0, 0};
  World_K* world_ = nullptr;
  GROUNDINFO cells_[kCells][kCells];
};
