#pragma once
// The console's platform class: display folders (named pages of the console's
// own display, each with a draw function, switched by a bit mask) and the
// platform's message hooks. It makes the debug popup menu, which the console
// owns. On this machine the folders draw nothing and each
// message line goes to the process's output: stdout, or stderr for errors.
#include "engine/core/DynArray_K.h"
#include "engine/program/Console_K.h"

class GCConsole_K;

struct Folder_K {
  char name[128];
  void (GCConsole_K::*draw)(float dt);
};

class GCConsole_K : public Console_K {
 public:
  static constexpr int kNbFolders = 4;

  GCConsole_K();
  ~GCConsole_K() override;
  bool InitConsole() override;
  void CloseConsole() override;
  // The queued lines, then the draw function of every enabled folder.
  void Update(float dt) override;
  void Flush() override;
  void DisplayStatus(unsigned long id, const char* text) override;
  void SaveMessage(const char* text) override;

  void InitFolders();
  void InitConsoleSystem();
  virtual void SystemDraw(float dt);
  virtual void MessageDraw(float dt);
  virtual void ScriptDraw(float dt);

  int GetNbFolders() const { return static_cast<int>(folders_.GetSize()); }
  const Folder_K& GetFolder(int i) const { return folders_[i]; }

 private:
  DynArray_K<Folder_K, 4, 0, 0, 4> folders_;
};
