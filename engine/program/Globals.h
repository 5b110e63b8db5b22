#pragma once
// The one global record: a slot for every engine manager, the program's flag
// words, the frame-time settings and the path texts. Managers are created into
// their slots at start-up, reached through them, and deleted at shut-down.
#include <cstdint>

#include "engine/core/String_K.h"

class Console_K;
class Renderer_K;
class ClassManager_K;
class WorldManager_K;
class MaterialManager_K;
class ABC_ScriptManager;
class ColSurfaceCache_K;
class ColTriangleCache_K;
class Mat4x4Buffer_K;
class ManipulatorManager_K;
class GameManager_K;
class AnimationManager_K;
class EffectManager_K;
class SystemDatas_K;
class ObjectBankManager_K;
class InputPlatForm_K;
class SoundManager_K;
class Movie_K;
class ScriptInputManager_K;
class SaveGame_K;
class ParticlesManager_K;
class SurfaceCache_K;
class StreamManager_K;
class VolatileMgr_K;
class NetManager_K;
class XRamManager_K;
class GCParticlesManager_K;
class TextureManager_K;
class Name_K;

// Bits of ProgramFlags.
enum : uint32_t {
  PF_DEBUG_GAME_DISPLAY = 0x8,
  PF_NO_BOX_MESSAGES = 0x40,
  PF_OCCLUSION = 0x4000,
  PF_CHECK_HEAP = 0x10000,
  PF_POPUP_MENU = 0x100000,
  // The world's drawing: the sub-world map ("StreamZone"), frozen culling
  // ("Lock View"), the "No Occlusion" text and, over all, no debug texts.
  PF_SUBWORLD_MAP = 0x20000,
  PF_FREEZE_CULLING = 0x8000000,
  PF_SHOW_NO_OCCLUSION = 0x10000000,
  PF_HIDE_DEBUG_TEXTS = 0x40000000,
};
// Bits of PlatformFlags.
enum : uint32_t {
  PLF_50HZ = 0x80,
  PLF_DISC_ONLY = 0x800,
  PLF_NO_LOCAL_COPY = 0x1000,
};

struct Date_K {
  uint8_t second = 0, minute = 0, hour = 0, day = 0, month = 0;
  uint16_t year = 0;
};

class Globals {
 public:
  Globals();
  virtual ~Globals();
  virtual bool GetMgrSize(const Name_K& name, long& a, long& b);
  virtual void Minimize();
  virtual Date_K GetDate();

  // The time step of the next frame (clamped; fixed in fixed-frame mode).
  float GetDeltaTime();

  uint32_t reserved0 = 0;
  Console_K* Cons = nullptr;
  Renderer_K* MainRdr = nullptr;
  ClassManager_K* ClassMgr = nullptr;
  WorldManager_K* WorldMgr = nullptr;
  MaterialManager_K* MaterialMgr = nullptr;
  ABC_ScriptManager* ScriptMgr = nullptr;
  ColSurfaceCache_K* ColSurfaceCache = nullptr;
  void* SecondColCache = nullptr;  // nothing creates it
  ColTriangleCache_K* ColTriangleCache = nullptr;
  Mat4x4Buffer_K* MatrixBuffer = nullptr;
  ManipulatorManager_K* ManipulatorMgr = nullptr;
  GameManager_K* GameMgr = nullptr;
  void* reserved1 = nullptr;
  AnimationManager_K* AnimationMgr = nullptr;
  EffectManager_K* EffectMgr = nullptr;
  SystemDatas_K* SystemDatas = nullptr;
  ObjectBankManager_K* ObjectBankMgr = nullptr;
  InputPlatForm_K* InputMgr = nullptr;
  SoundManager_K* SoundMgr = nullptr;
  Movie_K* MovieMgr = nullptr;
  ScriptInputManager_K* ScriptInputMgr = nullptr;
  SaveGame_K* SavingMgr = nullptr;
  ParticlesManager_K* ParticlesMgr = nullptr;
  void* reserved2 = nullptr;
  SurfaceCache_K* SurfaceCache = nullptr;
  void* reserved3 = nullptr;
  StreamManager_K* StreamMgr = nullptr;
  VolatileMgr_K* VolatileMgr = nullptr;
  void* reservedBeforeNet = nullptr;  // cleared by ProgramInit
  NetManager_K* NetMgr = nullptr;
  void* reserved4 = nullptr;
  XRamManager_K* XRamMgr = nullptr;
  char areas[8][256] = {};
  uint32_t reserved5 = 0;
  bool ExitRequested = false;
  bool BlockFrame = false;
  bool NoLowLevelInit = false;
  bool UpdatingResource = false;
  float BlockFrameTime = 0.0f;
  float BlockFramePeriod = 0.0f;
  float TimeFactor = 1.0f;
  bool UnpauseAppRequested = false;
  String_K<256> DBPath;
  String_K<256> DFPath;
  String_K<256> PathWork[2];
  String_K<256> AppPath;
  String_K<256> spareText;
  String_K<256> extText;  // a three-letter default
  String_K<256> BoxTitle;
  uint32_t ColMode = 0;
  uint32_t ProgramFlags = 0;
  uint32_t FlagLevel = 0;
  uint32_t PlatformFlags = 0;
  uint32_t words[4] = {};
  uint32_t FrameCount = 0;
  float TotalTime = 0.0f;
  uint32_t reserved6 = 0;
  bool CalibrateAtStart = true;
  float FixedFrames = 0.0f;
  float LastTime = 0.0f;
  int16_t values16[6] = {-1, 0, 1, 60, 480, 8};
};

// The platform's record: adds the platform particle and texture managers and
// the big-file root path.
class GCGlobals : public Globals {
 public:
  GCGlobals();
  ~GCGlobals() override;
  bool GetMgrSize(const Name_K& name, long& a, long& b) override;
  void Minimize() override;

  GCParticlesManager_K* GCParticlesMgr = nullptr;
  TextureManager_K* TextureMgr = nullptr;
  String_K<256> BFRootPath;
};

extern GCGlobals gData;
