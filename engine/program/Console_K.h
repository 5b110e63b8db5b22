#pragma once
// The command console: commands registered by name, command lines run at once
// or queued and run once a frame, script variables, and the boxed messages of
// fatal errors. Until the command language is in place, a line runs only when
// its first word names a registered command exactly (case-blind).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Memory_K.h"

class Console_K : public MemObject_K {
 public:
  using Handler = bool (*)();

  virtual ~Console_K() = default;
  virtual bool Init() { return true; }
  virtual void Update();

  void RegisterCommand(const char* name, Handler handler, const char* help);
  // Runs a line now; false when no registered command matches.
  bool InterpCommand(const char* line, unsigned long flags = 0);
  // Queues a line for the console's next update; urgent lines go first.
  void PushCommand(const char* line, bool urgent = false);
  void SetVar(const char* name, const char* value = "");
  bool IsVar(const char* name) const;

  // The boxed message of a fatal error, written to stderr.
  void PrintBoxString(const char* title, const char* format, const char* argument);

  // Bit 0x20: queued lines wait.
  uint32_t Flag = 0;

 protected:
  struct Command {
    std::string name;
    Handler handler;
  };
  std::vector<Command> commands_;
  std::deque<std::string> queue_;
  std::vector<std::string> vars_;
};
