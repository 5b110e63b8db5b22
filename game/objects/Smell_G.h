#pragma once
// The smell trails of the level: for now nothing is shown.

class Smell_G {
 public:
  // Start and end the display of the smell trails.
  static void Begin();
  static void End();
};
