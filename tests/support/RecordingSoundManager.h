#pragma once
// A sound manager that records what it is asked (the nodes whose sounds it
// was told to stop, every call of a class's sound, and every call naming a
// sound resource), installed in gData for the life of the object.
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/SoundManager_K.h"
#include "engine/platform/Sound_K.h"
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

  // One call naming a sound resource: "play" (with its flags), "volume"
  // (its factor in value) or "stop" (its fade in value).
  struct SoundCall {
    std::string op;
    uint32_t sound;
    Node_K* node;
    unsigned long flags;
    float value;
    const BoneNode_K* bone;
    long last;  // the volume factor's last argument
  };

  RecordingSoundManager() : old_(gData.SoundMgr) { gData.SoundMgr = this; }
  long PlaySound(Sound_KHdl& s, unsigned long flags, const Node_KHdl& n, BoneNode_K* bone) override {
    sounds.push_back({"play", s.GetWord(), n.GetPtr(), flags, 0.0f, bone, 0});
    return -1;
  }
  void SetVolumeFactor(float f, const Sound_KHdl& s, const Node_KHdl& n, BoneNode_K* bone, long last) override {
    sounds.push_back({"volume", s.GetWord(), n.GetPtr(), 0, f, bone, last});
  }
  using SoundManager_K::StopSound;
  long StopSound(Sound_KHdl& s, const Node_KHdl& n, float fade) override {
    sounds.push_back({"stop", s.GetWord(), n.GetPtr(), 0, fade, nullptr, 0});
    return -1;
  }
  ~RecordingSoundManager() override { gData.SoundMgr = old_; }
  // Streamed sounds, as "play TT 7" and "stop TT 7".
  long PlayStreamSound(const char* name, unsigned long, const Node_KHdl&, BoneNode_K*, ABC_AgentHdl, int) override {
    streams.push_back(std::string("play ") + name);
    return 0;
  }
  // Null stops every stream: "stop all".
  void StopStreamSound(const char* name) override { streams.push_back(std::string("stop ") + (name ? name : "all")); }
  std::vector<std::string> streams;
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
  // Enters a row of the class registry, as a loaded object's data would.
  long AddClass(const Name_K& className, const Name_K& resourceName) {
    long row = -1;
    GetClassID(className, resourceName, row, true);
    return row;
  }

  std::vector<std::pair<Node_K*, bool>> stopped;
  std::vector<Call> calls;
  std::vector<SoundCall> sounds;
  long playAnswer = 7;
  bool playingAnswer = true;

 private:
  SoundManager_K* old_;
};
