#pragma once
// Our stand-in for the console's Home Button Menu library: a modal panel
// (Resume, Reset, System menu) over a dimmed copy of the game's last frame,
// one cursor per Remote, picked with A; HOME or B goes back to the game. The
// caller runs the loop: Calc with the Remotes' states, then Draw, once a
// pass, until Calc answers a result. The menu's data files are the caller's
// business; this panel needs none of them, and draws its texts with a glyph
// table of its own.
#include <cstddef>
#include <cstdint>

namespace host::gfx {
class Device;
}

namespace host::homemenu {

// What Calc answers: a result once the menu has closed, kOpen while it shows.
constexpr int kOpen = -1;
constexpr int kBackToGame = 0;
constexpr int kSystemMenu = 1;
constexpr int kReset = 2;

// The panel's buttons, top to bottom.
enum Button : int { kResume = 0, kResetButton = 1, kSystemMenuButton = 2, kNbButtons = 3, kNoButton = -1 };

// What Create is handed (the buffers may be null: the panel reads none).
struct Info {
  const void* layout = nullptr;
  const void* sound = nullptr;
  const void* messages = nullptr;
  const void* config = nullptr;
  std::size_t configSize = 0;
  void* memory = nullptr;
  std::size_t memorySize = 0;
  int (*soundCallback)(int, int) = nullptr;
  int language = 0;
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

// One Remote as a pass of the loop sees it.
struct Controller {
  bool use = false;     // the Remote answers
  float x = 0, y = 0;   // its cursor, -1..1 over the screen, y down
  uint32_t held = 0;    // host::input held-button bits
  bool classic = false; // it drives a Classic Controller
};
constexpr int kNbControllers = 4;

// Black-out length in passes (half a second).
constexpr int kBlackOutPasses = 30;

bool Create(const Info& info);
// Opens the menu: nothing picked, the cursors' buttons forgotten, the game's
// frame taken again at the next draw.
void Init();
void Delete();
bool IsCreated();
// Wide: the panel is laid out for a 16:9 screen (its units are then 832 wide
// instead of 608 over the same frame).
void SetAdjustFlag(bool wide);
// Fades the menu to black; it then closes with kReset (the caller tells a
// power press apart by its own flag).
void StartBlackOut();
bool IsBlackingOut();

// One pass of the menu's logic; kOpen while it stays open.
int Calc(const Controller (&controllers)[kNbControllers]);
// Draws the menu over the whole frame with the device's own state (it sets
// everything it uses).
void Draw(gfx::Device& device);

// The button under a cursor, or kNoButton; the centre of a button in cursor
// units (for scripted input and tests).
int ButtonAt(float x, float y);
void ButtonCentre(int button, float* x, float* y);
// The button a cursor is over in the last pass (kNoButton when none).
int Focused();

// The menu's sound: kept only as state (the panel plays no sound).
void CreateMemorySound(const void* archive, void* memory, std::size_t size);
void UpdateSound();
void DeleteSound();
bool HasSound();

}  // namespace host::homemenu
