#pragma once
// A sound manager that records what it is asked (the nodes whose sounds it
// was told to stop, and every call of a class's sound), installed in gData
// for the life of the object.
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"

class RecordingSoundManager : public SoundManager_K {
 public:
  // One call of a class's sound.
  struct Call {
    std::string op;
    Node_K* node;
    long soundClass, soundId;
    unsigned long flags;  // plays only
    float value;          // pitch ratio or volume factor
    const BoneNode_K* bone;
  };

  RecordingSoundManager() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  ~RecordingSoundManager() override { gData.SoundMgr = old_; }
  void StopSoundOnNode(const Node_KHdl& node, bool flag) override { stopped.emplace_back(node.GetPtr(), flag); }
  long PlaySoundInClass(const Node_KHdl& n, long cls, long id, unsigned long flags, BoneNode_K* bone) override {
    calls.push_back({"play", n.GetPtr(), cls, id, flags, 0.0f, bone});
    return playAnswer;
  }
  void StopSoundInClass(const Node_KHdl& n, long cls, long id) override {
    calls.push_back({"stop", n.GetPtr(), cls, id, 0, 0.0f, nullptr});
  }
  void SetPitchRatioInClass(const Node_KHdl& n, long cls, long id, float ratio, BoneNode_K* bone) override {
    calls.push_back({"pitch", n.GetPtr(), cls, id, 0, ratio, bone});
  }
  void SetVolumeFactorInClass(const Node_KHdl& n, long cls, long id, float factor, BoneNode_K* bone) override {
    calls.push_back({"volume", n.GetPtr(), cls, id, 0, factor, bone});
  }
  bool GetSoundIsPlayingInClass(const Node_KHdl& n, long cls, long id, BoneNode_K* bone) override {
    calls.push_back({"playing", n.GetPtr(), cls, id, 0, 0.0f, bone});
    return playingAnswer;
  }
  // One sound resource played on a node, with the volume factor set after.
  struct Played {
    Node_K* node;
    unsigned long flags;
    float value;
  };
  void PlaySound(Sound_KHdl&, unsigned long flags, const Node_KHdl& n, BoneNode_K*) override {
    played.push_back({n.GetPtr(), flags, 0.0f});
  }
  void SetVolumeFactor(float v, const Sound_KHdl&, const Node_KHdl&, BoneNode_K*, long) override {
    if (!played.empty()) played.back().value = v;
  }
  void StopSound(Sound_KHdl&, const Node_KHdl&, float fade) override { stoppedSounds.push_back(fade); }
  // Enters a row of the class registry, as a loaded object's data would.
  long AddClass(const Name_K& className, const Name_K& resourceName) {
    long row = -1;
    GetClassID(className, resourceName, row, true);
    return row;
  }

  std::vector<std::pair<Node_K*, bool>> stopped;
  std::vector<Call> calls;
  std::vector<Played> played;
  std::vector<float> stoppedSounds;  // the fade of each stop
  long playAnswer = 7;
  bool playingAnswer = true;

 private:
  SoundManager_K* old_;
};
