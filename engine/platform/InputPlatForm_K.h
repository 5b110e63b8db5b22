#pragma once
// The input manager: one record per controller slot holds this frame's raw
// state and 96 logical control values; a remap table says which named
// controls feed each logical one; input actions, grouped in contexts that
// players instantiate from templates, turn a logical control into a value,
// a pressed state with edges, timers and auto-repeat. The platform class
// reads the controllers into the records.
#include <cstdint>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/HoleArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

// What the engine's own tools read of one pad.
struct PadRecord_K {
  uint8_t menu = 0;  // non-zero while the debug menu's button is held
  uint8_t up = 0;
  uint8_t down = 0;
  uint8_t left = 0;
  uint8_t right = 0;
  uint32_t startCode = 2;  // the start button's code, 2 or 4
};

constexpr int kInputNbControls = 96;
constexpr int kInputNbButtons = 16;
// The named physical controls, in pairs: a name's control index is twice
// its pair's index, plus one for the second of the pair.
constexpr int kInputNbNamePairs = 13;
constexpr int kInputNbNames = 2 * kInputNbNamePairs;
extern const Name_K InputButtonName[kInputNbNamePairs][2];
// The index of a control name, -1 when the id names none.
long InputControlIndex(Name_K name);

// Which one or two named controls feed one logical control.
struct ButtonRemap_K {
  int32_t first = -1;
  int32_t second = -1;
  uint8_t mode = 0;  // handed to GetControl for both
};

struct InputControl_K {
  float value = 0.0f;
  uint8_t smoothed = 0;  // asks the actions to smooth the value
};

// One controller slot as it stands this frame.
struct InputDevice_K {
  int32_t status = 1;  // 0 ready, 1 not ready
  uint8_t ecoMode = 1; // 1: the pointer camera may be off
  InputControl_K controls[kInputNbControls];
  int32_t kind = 4;    // 5 while the Remote's extension is missing
  uint8_t logicalButtons[kInputNbButtons] = {};
  uint32_t buttons = 0;
  int16_t stickX = 0, stickY = 0;  // -255..255
  int16_t axis3 = 0, axis4 = 0, axis5 = 0, axis6 = 0;
  uint8_t rawButtons[kInputNbButtons] = {};  // 255 while held

  // Everything but the kind back to rest, with the status given.
  void Reset(int32_t newStatus);
};

class InputPlatForm_K;

// One polled input: a logical control of one device, or a forced value.
struct InputAction_K {
  uint8_t wasPressed = 0;
  uint8_t forcedOnce = 0;  // the forced value stands in for the next update only
  uint8_t rescale = 1;     // maps [rangeLow, rangeHigh] onto [0, 1]
  float forcedValue = 0.0f;
  uint8_t forced = 0;      // always the forced value, no device needed
  uint8_t autoRepeat = 0;
  uint8_t repeatFired = 0;
  float repeatCountdown = 0.0f;
  float firstRepeatDelay = 0.4f;
  float repeatPeriod = 0.08f;
  float pressThreshold = 0.5f;
  float rangeLow = 0.2f;
  float rangeHigh = 0.9f;
  float smoothingBase = 1.1f;
  int32_t response = -1;   // 0 squares the value, anything else is linear
  float value = 0.0f;
  uint8_t pressed = 0;
  uint8_t justPressed = 0;
  uint8_t justReleased = 0;
  float holdTime = 0.0f;
  float timeSincePress = 0.0f;
  float timeSinceRelease = 0.0f;
  int32_t device = -1;
  int32_t control = -1;

  void Reset() { *this = InputAction_K(); }
  // One frame of dt seconds, reading the records of input.
  void Update(float dt, InputPlatForm_K& input);
};

// A group of actions bound to one device, updated while active.
struct InputActionContext_K {
  int32_t device = -1;
  uint8_t runsWhilePaused = 0;
  DynArray_K<InputAction_K, 4, 0, 0> actions;  // copies are deep
  uint8_t active = 0;
  int32_t idBase = -1;

  // A reset action reading control on the context's device; its id.
  long AddAction(long control);
  // The action of an id (its low 16 bits), null past the end.
  InputAction_K* GetAction(long id);
  void Update(float dt, InputPlatForm_K& input);
};

class InputPlatForm_K : public MemObject_K {
 public:
  static constexpr int kMaxPads = 8;

  InputPlatForm_K();
  virtual ~InputPlatForm_K() = default;
  virtual bool Init();
  // Shrinks the arrays to what they use (a step of the handle collection).
  virtual void Minimize();
  virtual void Shut() {}
  virtual void AddDevice();
  virtual void ResetPads();
  virtual void RemoveDevice(long) {}
  virtual void UpdateInput(float dt);
  virtual bool IsButtonPressed(unsigned char) { return false; }
  virtual bool IsAnyButton(unsigned long mask);
  virtual void ChangeActionMapping(unsigned long, long*, long*) {}
  virtual void SetControl(long remap, Name_K first, Name_K second);
  virtual void SetControlMode(long remap, bool mode);
  virtual void EnableJoystick(long) {}
  virtual void DisableJoystick(long) {}
  virtual void EnableVibration(long, bool) {}
  virtual void Vibration(long, unsigned char, unsigned char) {}
  virtual void SetEcoMode(long device, bool eco);
  virtual long GetDeviceStatus(long, long) { return 1; }
  virtual void GetPCStringFromInput(char*, long, long) {}
  // Every logical control of device from the remap table; clamped to
  // [-1, 1] unless raw.
  virtual void GetControls(InputDevice_K* device, void* data, bool raw);
  virtual float GetControl(InputDevice_K*, long, void*, bool) { return 0.0f; }

  // The game's templates: a new one takes the lowest free slot, its action
  // ids based on the slot.
  long AddContextTemplate();
  InputActionContext_K* GetContextTemplate(long slot);
  // A context slot made from a template, bound to device, inactive.
  long SetActionContext(long templateSlot, long device);
  long UseActionContext(long context, long previous, long device);
  void ReleaseActionContext(long context);
  InputActionContext_K* GetContext(long context);
  // The action of a context; a reset action for an index that names none.
  InputAction_K& GetInputAction(long context, long id);

  long GetNbDevices() const { return devices_.GetSize(); }
  // Null for a device index out of range.
  InputDevice_K* GetDevice(long i) { return i >= 0 && i < devices_.GetSize() ? &devices_[i] : nullptr; }
  const ButtonRemap_K* GetRemap(long i) const {
    return i >= 0 && i < remaps_.GetSize() ? &remaps_[i] : nullptr;
  }
  // The record of a device for an action; a resting one (and a report) for
  // an index out of range.
  const InputDevice_K& DeviceForAction(long i);

  int GetNbPads() const { return nbPads_; }
  // Null for a pad number out of range.
  PadRecord_K* GetPad(int i) { return i >= 0 && i < nbPads_ ? &pads_[i] : nullptr; }

  bool paused = false;

 protected:
  // What a caller got wrong, reported the first time only.
  enum Misuse : uint32_t {
    kBadDevice = 0x1,
    kBadContext = 0x2,
    kBadAction = 0x4,
    kBadRemap = 0x8,
    kBadTemplate = 0x10,
    kBadButton = 0x20,
  };
  void ReportMisuse(Misuse what, const char* operation, long index);

  DynArray_K<InputDevice_K, 8, 0, 0> devices_;
  HoleArray_K<InputActionContext_K, 4> templates_;
  HoleArray_K<InputActionContext_K, 4> contexts_;
  DynArray_K<ButtonRemap_K, 32, 0, 0> remaps_;
  PadRecord_K pads_[kMaxPads];
  int nbPads_ = 4;
  uint32_t reported_ = 0;
};
