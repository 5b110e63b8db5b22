#pragma once
// Test support for the core alone, which links only the core and the host: a
// console stand-in that keeps the error lines and runs the commands the core
// registers; a fresh class manager and manipulator manager in the record, with
// the stand-in as the console, for the life of a scope (what was there is put
// back); a test root that marks a list of handles; and a resource class that
// holds handles of other objects and counts its live instances.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/ManipulatorManager_K.h"

class TestConsole_K : public ConsoleSink_K {
 public:
  void MessageError(bool pop, unsigned long long mask, const char* format, va_list args) override;
  void AddCommand(const char* name, ConsoleHandler_K handler, const char* help) override;
  int GetNbParam() const override { return static_cast<int>(words_.size()); }
  const char* GetParamStr(int i) const override;
  bool IsParamFloat(int i) const override;
  float GetParamFloat(int i) const override;
  uint32_t GetFlag() const override { return flag; }
  void SetFlag(uint32_t f) override { flag = f; }
  void EnableFlag(unsigned long bits) override { flag |= static_cast<uint32_t>(bits); }
  void DisableFlag(unsigned long bits) override { flag &= ~static_cast<uint32_t>(bits); }
  // Queued lines are kept in order (front pushes too); a line run now is
  // kept and run.
  bool PushCommand(const char* line, bool) override {
    pushed.emplace_back(line);
    return true;
  }
  bool InterpCommand(const char* line) override {
    interpreted.emplace_back(line);
    return Run(line);
  }

  // Runs one line as the console would: words split at blanks, a quoted word
  // kept whole, the command found by its name or its short form (its capitals
  // and digits). False when no command matches, else the handler's result.
  bool Run(const char* line);
  bool Said(const char* text) const { return messages.find(text) != std::string::npos; }

  std::string messages;
  uint32_t flag = 0;
  std::vector<std::string> pushed;
  std::vector<std::string> interpreted;

 private:
  struct Command {
    uint32_t nameId;
    uint32_t shortId;
    ConsoleHandler_K handler;
  };
  std::vector<Command> commands_;
  std::vector<std::string> words_;
};

class CoreScope {
 public:
  CoreScope();
  ~CoreScope();
  CoreScope(const CoreScope&) = delete;
  CoreScope& operator=(const CoreScope&) = delete;

  ClassManager_K& cm() { return *cm_; }
  ManipulatorManager_K& mm() { return *mm_; }
  TestConsole_K& console() { return console_; }
  // True when the console's messages hold the text.
  bool ConsoleSaid(const char* text) const { return console_.Said(text); }

  // Handles marked by the test root at the given stage (any stage: -1).
  static std::vector<BaseObject_KHdl>& Roots();
  static long& RootStage();
  // The test root itself, for scopes of their own.
  static void MarkTestRoots(long stage);

 private:
  TestConsole_K console_;
  ConsoleSink_K* oldConsole_;
  ClassManager_K* cm_;
  ManipulatorManager_K* mm_;
  ClassManager_K* oldCm_;
  ManipulatorManager_K* oldMm_;
};

// A resource that refers to other objects by handle.
class TestLinked_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();
  TestLinked_K() { ++live; }
  ~TestLinked_K() override { --live; }
  bool MarkHandles() override;

  std::vector<BaseObject_KHdl> refs;
  static long live;
};
