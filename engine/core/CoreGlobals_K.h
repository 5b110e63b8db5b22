#pragma once
// The part of the global record that the engine's folders below the program
// read and write: the slots of their managers, the program's flag words, the
// frame count and the path texts. The program's record derives from it, so
// every folder names the same slots; the folders below the program reach it
// through gCore. Managers above the core are only named here: their classes
// are declared in their own folders, and the core calls none of them.
#include <cstdint>

#include "engine/core/String_K.h"

class ClassManager_K;
class Renderer_K;
class WorldManager_K;
class MaterialManager_K;
class ABC_ScriptManager;
class Mat4x4Buffer_K;
class ManipulatorManager_K;
class AnimationManager_K;
class SystemDatas_K;
class ObjectBankManager_K;
class InputPlatForm_K;
class SoundManager_K;
class Movie_K;
class ScriptInputManager_K;
class ParticlesManager_K;
class StreamManager_K;
class VolatileMgr_K;
class XRamManager_K;
class TextureManager_K;
class SurfaceCache_K;
class GCParticlesManager_K;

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

class CoreGlobals_K {
 public:
  CoreGlobals_K() = default;
  CoreGlobals_K(const CoreGlobals_K&) = delete;
  CoreGlobals_K& operator=(const CoreGlobals_K&) = delete;

  ClassManager_K* ClassMgr = nullptr;
  Renderer_K* MainRdr = nullptr;
  WorldManager_K* WorldMgr = nullptr;
  MaterialManager_K* MaterialMgr = nullptr;
  ABC_ScriptManager* ScriptMgr = nullptr;
  Mat4x4Buffer_K* MatrixBuffer = nullptr;
  ManipulatorManager_K* ManipulatorMgr = nullptr;
  AnimationManager_K* AnimationMgr = nullptr;
  SystemDatas_K* SystemDatas = nullptr;
  ObjectBankManager_K* ObjectBankMgr = nullptr;
  InputPlatForm_K* InputMgr = nullptr;
  SoundManager_K* SoundMgr = nullptr;
  Movie_K* MovieMgr = nullptr;
  ScriptInputManager_K* ScriptInputMgr = nullptr;
  ParticlesManager_K* ParticlesMgr = nullptr;
  StreamManager_K* StreamMgr = nullptr;
  VolatileMgr_K* VolatileMgr = nullptr;
  XRamManager_K* XRamMgr = nullptr;
  TextureManager_K* TextureMgr = nullptr;
  SurfaceCache_K* SurfaceCache = nullptr;
  GCParticlesManager_K* GCParticlesMgr = nullptr;
  bool UpdatingResource = false;
  String_K<256> DBPath;
  String_K<256> DFPath;
  String_K<256> BFRootPath;
  uint32_t ProgramFlags = 0;
  uint32_t PlatformFlags = 0;
  uint32_t words[4] = {};
  uint32_t FrameCount = 0;

  // Puts back the values of program start.
  void ResetCore();

 protected:
  // The program's record takes the place of the core's own while it lives.
  void Install();
  void Uninstall();
};

// The system-event flags that the button callbacks set; a wait for the disc
// ends when one is pending.
extern bool ResetPressed, WiiShutDownPressed, WiiReturnMenuPressed;
// True once the power button is pressed, or its signal has come and waits for
// the frame's poll: a loop over loaded data that may run long ends then.
bool StopRequested();

// The record in use: the core's own until the program's record is built (and
// in programs made of the lower folders alone), the program's after.
extern CoreGlobals_K* gCore;
