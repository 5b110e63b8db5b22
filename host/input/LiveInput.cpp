/*
 * Turns the state SDL keeps for game controllers, keyboard and mouse into one Sample per channel
 * and frame. BeginFrame pumps SDL and matches attached controllers to channel slots, so it has to
 * run before Read, which then looks up the slot. Channel 0 also merges in keyboard and mouse, and
 * therefore answers even with an empty slot. Mouse positions are mapped through the same letterbox
 * rule that places the frame in the window.
 */
#include "host/input/LiveInput.h"

#include <cstdio>

#include "host/gfx/WindowLayout.h"
#include "host/os/Os.h"
#include "host/syscfg/SysCfg.h"

namespace host::input {
namespace {

constexpr float kGravity = 9.80665f;

float Axis(SDL_GameController* c, SDL_GameControllerAxis a) {
  // SDL's axes run from -32768 to 32767, so the lowest value falls just below -1; the sticks go
  // through Limit for that reason.
  return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
}

float Limit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

LiveInput::LiveInput() {
  // The program's own handlers take the power and reset signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!open_) std::fprintf(stderr, "kalvu: no game controllers: %s\n", SDL_GetError());
}

LiveInput::~LiveInput() {
  // Controllers are closed before their subsystem is shut down.
  for (SDL_GameController*& c : pads_) {
    if (c) SDL_GameControllerClose(c);
    c = nullptr;
  }
  if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The last user of SDL lets go of what SDL holds for the process.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

void LiveInput::BeginFrame() {
  // Pumping leaves the events queued for the window; what is read here are
  // the states SDL keeps.
  SDL_PumpEvents();
  ScanControllers();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const bool reset = keys && SDL_GetKeyboardFocus() && keys[SDL_SCANCODE_R];
  // Acts only on the change from up to down, so holding R resets once.
  if (reset && !resetHeld_) host::os::PressReset();
  resetHeld_ = reset;
}

// Detached controllers free their slots first, then each unknown device takes the lowest free
// slot. The others keep their slots, so unplugging one does not move the rest to other channels.
void LiveInput::ScanControllers() {
  if (!open_) return;
  for (SDL_GameController*& c : pads_) {
    if (c && !SDL_GameControllerGetAttached(c)) {
      SDL_GameControllerClose(c);
      c = nullptr;
    }
  }
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    // The device index can shift as devices come and go, so a known controller is recognised by
    // its instance id.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool known = false;
    for (SDL_GameController* c : pads_)
      if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) known = true;
    if (known) continue;
    for (SDL_GameController*& c : pads_) {
      if (c) continue;
      c = SDL_GameControllerOpen(i);
      if (c && SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
      // One slot is tried per device. If opening failed the slot stays null, and the next scan
      // tries again.
      break;
    }
  }
}

void LiveInput::ReadController(SDL_GameController* c, Sample& s) {
  struct Button {
    SDL_GameControllerButton button;
    uint32_t bit;
  };
  static constexpr Button kButtons[] = {
      {SDL_CONTROLLER_BUTTON_A, kA},          {SDL_CONTROLLER_BUTTON_B, kB},
      {SDL_CONTROLLER_BUTTON_X, kOne},        {SDL_CONTROLLER_BUTTON_Y, kTwo},
      {SDL_CONTROLLER_BUTTON_BACK, kMinus},   {SDL_CONTROLLER_BUTTON_START, kPlus},
      {SDL_CONTROLLER_BUTTON_GUIDE, kHome},   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kC},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight},
  };
  for (const Button& b : kButtons)
    if (SDL_GameControllerGetButton(c, b.button)) s.held |= b.bit;
  // The trigger is analogue; past half its travel it counts as the button.
  if (Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f) s.held |= kZ;
  s.stick[0] = Limit(Axis(c, SDL_CONTROLLER_AXIS_LEFTX));
  // SDL's stick y grows downwards, the sample's upwards.
  s.stick[1] = Limit(-Axis(c, SDL_CONTROLLER_AXIS_LEFTY));
  float acc[3] = {0.0f, 0.0f, 0.0f};
  // SDL reports acceleration in metres per second squared, and the division gives g. Without a
  // working sensor the sample keeps its zeros.
  if (SDL_GameControllerIsSensorEnabled(c, SDL_SENSOR_ACCEL) &&
      SDL_GameControllerGetSensorData(c, SDL_SENSOR_ACCEL, acc, 3) == 0)
    for (int k = 0; k < 3; ++k) s.acc[k] = acc[k] / kGravity;
}

bool LiveInput::PointerInFrame(long x, long y, long width, long height, bool wide, float out[2]) {
  // In a 1000 x 480 window at 4:3 the frame is 640 wide and starts at x = 180. A mouse at x = 500
  // gives 2 * 320 / 640 - 1 = 0, while x = 100 lies in the left bar and gives false.
  const gfx::WindowRect r = gfx::Letterbox(width, height, wide);
  if (r.w <= 0 || r.h <= 0) return false;
  if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) return false;
  out[0] = Limit(2.0f * static_cast<float>(x - r.x) / static_cast<float>(r.w) - 1.0f);
  out[1] = Limit(2.0f * static_cast<float>(y - r.y) / static_cast<float>(r.h) - 1.0f);
  return true;
}

void LiveInput::ReadKeyboardAndMouse(Sample& s) {
  // Keyboard and mouse focus are checked separately, so a mouse over the window still works while
  // another window has the keyboard.
  if (SDL_GetKeyboardFocus()) {
    struct Key {
      SDL_Scancode key;
      uint32_t bit;
    };
    static constexpr Key kKeys[] = {
        {SDL_SCANCODE_UP, kUp},          {SDL_SCANCODE_DOWN, kDown},     {SDL_SCANCODE_LEFT, kLeft},
        {SDL_SCANCODE_RIGHT, kRight},    {SDL_SCANCODE_RETURN, kA},      {SDL_SCANCODE_SPACE, kA},
        {SDL_SCANCODE_BACKSPACE, kB},    {SDL_SCANCODE_1, kOne},         {SDL_SCANCODE_2, kTwo},
        {SDL_SCANCODE_EQUALS, kPlus},    {SDL_SCANCODE_KP_PLUS, kPlus},  {SDL_SCANCODE_MINUS, kMinus},
        {SDL_SCANCODE_KP_MINUS, kMinus}, {SDL_SCANCODE_LSHIFT, kZ},      {SDL_SCANCODE_LCTRL, kC},
        {SDL_SCANCODE_HOME, kHome},
    };
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    for (const Key& k : kKeys)
      if (keys[k.key]) s.held |= k.bit;
    const float x = (keys[SDL_SCANCODE_D] ? 1.0f : 0.0f) - (keys[SDL_SCANCODE_A] ? 1.0f : 0.0f);
    const float y = (keys[SDL_SCANCODE_W] ? 1.0f : 0.0f) - (keys[SDL_SCANCODE_S] ? 1.0f : 0.0f);
    // A key replaces the controller's stick on its axis only when it has a direction: with nothing
    // down, or A and D together, the stick's own value stays.
    if (x != 0.0f) s.stick[0] = x;
    if (y != 0.0f) s.stick[1] = y;
  }
  if (SDL_Window* w = SDL_GetMouseFocus()) {
    int mx = 0, my = 0, ww = 0, wh = 0;
    const Uint32 buttons = SDL_GetMouseState(&mx, &my);
    // The window size is in the same units as the mouse position, unlike a drawable size in
    // pixels, which can differ on high-density displays.
    SDL_GetWindowSize(w, &ww, &wh);
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) s.held |= kA;
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) s.held |= kB;
    // The frame is letterboxed in the window, so the pointer spans the
    // frame, not the window, and the bars are off the screen.
    const bool wide = syscfg::GetAspectRatio() == syscfg::kAspect16x9;
    if (PointerInFrame(mx, my, ww, wh, wide, s.pointer)) {
      s.pointerValid = true;
      s.distance = 1.0f;
    }
  }
}

int LiveInput::Read(int channel, Sample* out, int max) {
  if (channel < 0 || channel >= kChannels || max < 1) return 0;
  SDL_GameController* c = pads_[channel];
  if (!c && channel != 0) return 0;
  Sample s;
  if (c) ReadController(c, s);
  // Must follow ReadController: buttons are merged with its bits, and stick keys override its
  // axes.
  if (channel == 0) ReadKeyboardAndMouse(s);
  *out = s;
  return 1;
}

void LiveInput::Motor(int channel, bool on) {
  if (channel < 0 || channel >= kChannels || !pads_[channel]) return;
  // The pattern switches the motor every few frames; a lapse of a second
  // stops it should the program stop calling.
  SDL_GameControllerRumble(pads_[channel], on ? 0xC000 : 0, on ? 0xC000 : 0, on ? 1000 : 0);
}

}  // namespace host::input
