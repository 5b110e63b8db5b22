#pragma once
// Test support for animations: a skeleton scope with the animation class
// registered, animations loaded from writer-made records the way a big
// file's record is loaded (then EndLoad and AfterEndLoad), and the bind pose
// a loaded skeleton registered.
#include <utility>
#include <vector>

#include "engine/animation/Animation_K.h"
#include "tests/support/SkelScope.h"
#include "tools/bigfile/AnimationRecordWriter.h"

class AnimScope : public SkelScope {
 public:
  AnimScope();
  // Null when the record made no animation.
  Animation_K* LoadAnimation(const char* name, const std::vector<uint8_t>& data);
  Animation_K* LoadAnimation(const char* name, const AnimationRecord& r) {
    return LoadAnimation(name, WriteAnimationRecord(r));
  }
  // The data read straight from a cursor into a new animation; `consumed`
  // gets the bytes its Load read.
  Animation_K* LoadDirect(const char* name, const std::vector<uint8_t>& data, long& consumed);
  const BindPoseList_K* BindPose(const Skel_K* skel) { return anim().GetOriginalNode(skel->GetSkelId()); }
  // Gives the object of that name an animation class table: each entry's
  // index names the animation of the given name. False when the manager
  // refuses it.
  bool LoadAnimClass(const char* object, const std::vector<std::pair<uint32_t, const char*>>& entries);

 private:
  std::vector<std::vector<uint8_t>> files_;
};
