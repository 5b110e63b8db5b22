#pragma once
// Test support for the object system: a fresh class manager, manipulator
// manager and console in gData for the life of a scope (what was there is put
// back), a test root that marks a list of handles, and a resource class that
// holds handles of other objects and counts its live instances.
#include <vector>

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/program/Console_K.h"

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
  static std::vector<BaseObject_KHdl>& Roots();
  static long& RootStage();

 private:
  ClassManager_K* cm_;
  ManipulatorManager_K* mm_;
  Console_K* cons_;
  ClassManager_K* oldCm_;
  ManipulatorManager_K* oldMm_;
  Console_K* oldCons_;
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
