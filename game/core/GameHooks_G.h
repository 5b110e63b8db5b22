#pragma once
// What the folders above the core give the script manager at start-up, for
// the few steps of its frame and its shrinking that reach their classes.
class BaseObject_K;

struct GameHooks_G {
  static constexpr int kMaxFrameFlags = 4;
  // Once-a-frame flags that the script manager clears every frame.
  bool* frameFlags[kMaxFrameFlags] = {};
  // Gives back the spare storage of the text draw.
  void (*minimizeTextDraw)(BaseObject_K* textDraw) = nullptr;

  // Adds a flag; false when there is no room.
  bool AddFrameFlag(bool* flag);
};

GameHooks_G& GetGameHooks_G();
