#pragma once
// The demo disc played in-process, on the GL device for the tests that read
// its pictures: the disc written to a temporary folder, the program started
// (with its screen shots in a folder of their own on the GL device), the
// start-up script run, and frames until the demo game is shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math3D_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"

class Node_K;
class World_K;

class GlDemoFixture : public ProgramFixture {
 protected:
  void TearDown() override;
  // Writes the disc, opens the GL device, starts the program (bloom off when
  // asked: it blurs the picture a check reads), then runs "BSource User.tsc"
  // with the console's output (and its error output when asked) captured.
  // tag names the shots' folder.
  void StartOnGl(const char* tag, bool bloom, bool errorsToo = false);
  // The same on the program's default (recording) device, for tests that
  // draw nothing they read.
  void StartDemo(bool errorsToo = false);
  // Frames until the demo game is active (at most 300); ends the capture
  // into said and finds the game's world.
  void RunUntilShown();
  // Ends the console capture, if it still runs, into said (and errors).
  void EndCapture();
  Node_K* NodeOf(const char* name) const;
  // Viewport 0 drawn by the program's GL renderer with its camera at eye
  // looking at target (far plane 200, no occlusion): the viewport's pixels,
  // R, G, B, A rows from the top; its rectangle is left in vx, vy, vw, vh.
  std::vector<uint8_t> DrawFrom(const Vec3f& eye, const Vec3f& target);
  // "ScreenShot" of the last frame; returns the file's path.
  std::string Shot();
  // The bytes of a file (empty when it cannot be read).
  static std::vector<uint8_t> ReadFile(const std::string& path);
  // What a shell command prints (ImageMagick's view of a shot).
  static std::string Capture(const std::string& command);

  TempDisc disc;
  // The start-up script the disc is written with (empty: the demo's own).
  std::string userScript;
  std::string shots, said, errors;
  World_K* world = nullptr;
  long vx = 0, vy = 0, vw = 0, vh = 0;

 private:
  bool capturing_ = false, capturingErrors_ = false;
};
