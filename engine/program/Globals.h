#pragma once
// The one global record: a slot for every engine manager, the program's flag
// words, the frame-time settings and the path texts. Managers are created into
// their slots at start-up, reached through them, and deleted at shut-down. The
// slots and words that the folders below the program use are the record's
// core part (CoreGlobals_K).
#include <cstdint>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/String_K.h"
#include "engine/platform/SaveGame_K.h"

class Console_K;
class ColSurfaceCache_K;
class ColTriangleCache_K;
class GameManager_K;
class EffectManager_K;
class SaveGame_K;
class SurfaceCache_K;
class NetManager_K;
class GCParticlesManager_K;
class Name_K;

class Globals : public CoreGlobals_K {
 public:
  Globals();
  virtual ~Globals();
  virtual bool GetMgrSize(const Name_K& name, long& a, long& b);
  virtual void Minimize();
  virtual SaveDate_K GetDate();  // all zero: this build keeps no clock for saves

  // The time step of the next frame (clamped; fixed in fixed-frame mode).
  float GetDeltaTime();

  uint32_t reserved0 = 0;
  Console_K* Cons = nullptr;
  ColSurfaceCache_K* ColSurfaceCache = nullptr;
  void* SecondColCache = nullptr;  // nothing creates it
  ColTriangleCache_K* ColTriangleCache = nullptr;
  GameManager_K* GameMgr = nullptr;
  void* reserved1 = nullptr;
  EffectManager_K* EffectMgr = nullptr;
  SaveGame_K* SavingMgr = nullptr;
  void* reserved2 = nullptr;
  void* reserved3 = nullptr;
  void* reservedBeforeNet = nullptr;  // cleared by ProgramInit
  NetManager_K* NetMgr = nullptr;
  void* reserved4 = nullptr;
  char areas[8][256] = {};
  uint32_t reserved5 = 0;
  bool ExitRequested = false;
  bool BlockFrame = false;
  bool NoLowLevelInit = false;
  float BlockFrameTime = 0.0f;
  float BlockFramePeriod = 0.0f;
  float TimeFactor = 1.0f;
  bool UnpauseAppRequested = false;
  String_K<256> PathWork[2];
  String_K<256> AppPath;
  String_K<256> spareText;
  String_K<256> extText;  // a three-letter default
  String_K<256> BoxTitle;
  uint32_t ColMode = 0;
  uint32_t FlagLevel = 0;
  float TotalTime = 0.0f;
  uint32_t reserved6 = 0;
  bool CalibrateAtStart = true;
  float FixedFrames = 0.0f;
  float LastTime = 0.0f;
  int16_t values16[6] = {-1, 0, 1, 60, 480, 8};
};

// The platform's record: adds the platform particle manager (its texture
// manager and big-file root path are in the core part, which the renderer and
// the paths read).
class GCGlobals : public Globals {
 public:
  GCGlobals();
  ~GCGlobals() override;
  bool GetMgrSize(const Name_K& name, long& a, long& b) override;
  void Minimize() override;

};

extern GCGlobals gData;
