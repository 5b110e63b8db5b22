#pragma once
// Test support for skeletons: an animation manager in gData (which outlives
// the scene's objects), a scene scope with the skeleton, user-define and
// material classes registered, and skeletons loaded from writer-made records
// the way a big file's record is loaded.
#include <memory>
#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/SkelRecordWriter.h"

class SkelScope {
 public:
  SkelScope();
  ~SkelScope();
  SkelScope(const SkelScope&) = delete;
  SkelScope& operator=(const SkelScope&) = delete;

  SceneScope& scene() { return *scene_; }
  ClassManager_K& cm() { return scene_->cm(); }
  AnimationManager_K& anim() { return *anim_; }
  bool ConsoleSaid(const char* text) const { return scene_->ConsoleSaid(text); }

  // The record loaded as a resource named `name` (link stream, then data),
  // its EndLoad run unless told not to; kept alive by the scope. Null when no
  // skeleton was made.
  Skel_K* Load(const char* name, const std::vector<uint8_t>& data, bool endLoad = true);
  Skel_K* Load(const char* name, const SkelRecord& record) { return Load(name, WriteSkelRecord(record)); }
  // The record read straight from a cursor into a new skeleton of that name
  // (names already loaded included), then EndLoad; `consumed` gets the bytes
  // its Load read.
  Skel_K* LoadDirect(const char* name, const std::vector<uint8_t>& data, long* consumed = nullptr);
  // A resource of another class by name, kept alive by the scope.
  BaseObject_K* Resource(const char* className, const char* name);
  // An empty skeleton, as a clone target is made.
  Skel_K* NewSkel(const char* name);

 private:
  AnimationManager_K* oldAnim_;
  std::unique_ptr<AnimationManager_K> anim_;
  std::unique_ptr<SceneScope> scene_;
  std::vector<std::vector<uint8_t>> files_;
};
