#pragma once
// Test support for the object system above the core: a fresh class manager,
// manipulator manager and console in gData for the life of a scope (what was
// there is put back), with the core scope's test root and linked resources.
#include <vector>

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/program/Console_K.h"
#include "tests/support/CoreScope.h"

class ObjectSystemScope {
 public:
  ObjectSystemScope();
  ~ObjectSystemScope();
  ObjectSystemScope(const ObjectSystemScope&) = delete;
  ObjectSystemScope& operator=(const ObjectSystemScope&) = delete;

  ClassManager_K& cm() { return *cm_; }
  ManipulatorManager_K& mm() { return *mm_; }
  // True when the console's messages hold the text.
  bool ConsoleSaid(const char* text) const;

  // Handles marked by the test root at the given stage (any stage: -1).
  static std::vector<BaseObject_KHdl>& Roots() { return CoreScope::Roots(); }
  static long& RootStage() { return CoreScope::RootStage(); }

 private:
  ClassManager_K* cm_;
  ManipulatorManager_K* mm_;
  Console_K* cons_;
  ClassManager_K* oldCm_;
  ManipulatorManager_K* oldMm_;
  Console_K* oldCons_;
};
