#pragma once
// The Home Button Menu manager: loads the menu's files in the background,
// opens the menu when HOME is pressed unless the game has locked it (then an
// icon says it is unavailable), and runs it as a modal loop inside the end
// of the frame: the game stands still, a playing video is paused and every
// sound muted until the menu closes; a choice of reset or of the system menu
// hands the console over. The disc is checked once the menu has closed.
#include <cstdint>

#include "engine/core/BaseStream_K.h"

class DrawInfo_K;
struct Vec2;

// One of the menu's files, read whole into the second memory.
class HBMFiles_K : public BaseStream_K {
 public:
  void Opened(long error, long size, long param) override;
  void Readed(long error, long size, long param) override;

  uint32_t size = 0;
  unsigned char* data = nullptr;
  uint8_t loaded = 0;
  // Set once its open has completed, found or not: a missing file does not
  // hold the menu back.
  uint8_t done = 0;
};

// What the manager asks of the program above it: the console's buttons'
// requests and the end of the frame that carries them out.
struct HomeButtonHooks_K {
  bool (*PowerPressed)() = nullptr;
  bool (*ResetPressed)() = nullptr;
  void (*ReturnToMenu)() = nullptr;
  void (*Reset)() = nullptr;
  int (*EndFrame)() = nullptr;
};
void SetHomeButtonMgrHooks(const HomeButtonHooks_K& hooks);

void InitHomeButtonMgr();
void UpdateHomeButtonMgr(float dt);
void LaunchHomeButtonMgr();
bool IsLaunchHomeButtonMgr();
void LockHomeButtonMgr(float seconds);
void DrawHomeButtonMgr();
void DrawHomeMenuLoop(bool wide);
long GetHomeButtonMgrDiskError();
void KillHomeButtonMgr();
void DrawBanIcon(const DrawInfo_K& info);
bool calcDigitalCursorPos(unsigned long buttons, Vec2* pos);
int SoundCallback(int a, int b);

// A cursor position of the menu.
struct Vec2 {
  float x = 0.0f, y = 0.0f;
};

// The manager's state, for the debug display and tests.
struct HomeButtonMgrState_K {
  int32_t state = 0;
  int32_t framesInState = 0;
  float timeLocked = -1.0f;
  float banIcon = -1.0f;
  uint32_t savedMute = 0;
  bool pausedMovie = false;
  int32_t checkingError = -1;
  bool soundDatas = false;
  int filesLoaded = 0;  // of the five
};
HomeButtonMgrState_K GetHomeButtonMgrState();
// The icon's alpha for a time left on it.
float BanIconAlpha(float t);
// How many launches were asked for since the last InitHomeButtonMgr.
long GetHomeButtonMgrLaunches();
