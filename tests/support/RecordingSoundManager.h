#pragma once
// A sound manager that records the nodes whose sounds it was told to stop,
// installed in gData for the life of the object.
#include <utility>
#include <vector>

#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"

class RecordingSoundManager : public SoundManager_K {
 public:
  RecordingSoundManager() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  ~RecordingSoundManager() override { gData.SoundMgr = old_; }
  void StopSoundOnNode(const Node_KHdl& node, bool flag) override { stopped.emplace_back(node.GetPtr(), flag); }
  std::vector<std::pair<Node_K*, bool>> stopped;

 private:
  SoundManager_K* old_;
};
