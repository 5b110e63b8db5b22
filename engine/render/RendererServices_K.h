#pragma once
// What the renderer's overlay asks of the program above it: the game
// manager's debug display over the overlay viewport, the console's own
// drawing and its message text, the program's default flags (a video capture
// sets them) and the time the program has run. The global record installs
// the program's answers when it is built; without them the overlay has no
// game, no console and no time.
class DrawInfo_K;
class Viewport_K;

class RendererServices_K {
 public:
  virtual ~RendererServices_K() = default;
  virtual void DebugDisplay(Viewport_K* viewport) const;
  virtual void DrawConsole(DrawInfo_K& info) const;
  // The console's messages, lines ended by line breaks; null without a console.
  virtual const char* GetConsoleMessages() const;
  virtual void SetDefaultFlags() const;
  virtual float GetTotalTime() const;

  static const RendererServices_K& Get();
  // Null puts the answers of no program back.
  static void Install(const RendererServices_K* services);
};
