#pragma once
// Test support for cut-scenes: a started program with the world "W" built
// in memory (its root "W_ROOT", the map node "Start_Base"), a one-player game
// on it shown on viewport 0 with two cut-scene slots, node resources to
// clone, writer-made cut-scenes loaded as a big file's record is, and a
// cut-scene agent that records what its player hands it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/RtcAgent_K.h"
#include "engine/animation/RtcPlayer_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tools/bigfile/RtcRecordWriter.h"

// What a recording agent was handed, in order: "global <id> <time> <quiet>",
// "node <id> <time> <quiet>" and "end", each with the player's current time.
class RecordingRtcAgent_K : public RtcAgent_K {
 public:
  static BaseObject_K* NewObject();
  struct Event {
    std::string what;
    int id = 0;
    float keyTime = 0.0f;
    bool quiet = false;
    float at = 0.0f;  // the player's current time
    Node_K* node = nullptr;
  };
  void GlobalTrackMessage(RegMessage_K& rec, bool quiet) override;
  void NodeMessage(RegMessage_K& rec, bool quiet) override;
  void End() override;
  // The events of that kind (and id, when not negative).
  std::vector<Event> Of(const std::string& what, int id = -1) const;
  std::vector<Event> events;
};

class RtcFixture : public ProgramFixture {
 protected:
  void SetUp() override;

  static ClassManager_K& cm();
  static Game_K* game();
  static World_K* world();
  // A node resource of that name, with a camera on it when asked.
  static Node_K* NodeResource(const char* name, bool camera = false);
  // The record loaded as the resource "<base>_RTC.TRTC" of a big file, then
  // EndLoad; null when no resource was made.
  Rtc_K* LoadRtc(const std::string& base, const std::vector<uint8_t>& data);
  // A record of any class loaded the same way.
  BaseObject_K* LoadRecord(const char* className, const std::string& name, const std::vector<uint8_t>& data);
  // An animation of that length with no tracks.
  Animation_K* LoadAnimation(const char* name, float duration);
  Rtc_K* LoadRtc(const std::string& base, const RtcRecord& r) { return LoadRtc(base, WriteRtcRecord(r)); }
  // Gives slot 1 a recording agent for the cut-scene "<base>_RTC.TRTC".
  RecordingRtcAgent_K* SlotAgent(const std::string& base);

  static bool Line(const std::string& text);

  Node_K* root = nullptr;
  Node_K* startBase = nullptr;

 private:
  std::vector<std::vector<uint8_t>> files_;
};

// A global-track key of one message.
MessageKeyRecord RtcKey(float time, int32_t id, uint32_t param = 0, uint32_t name = 0);
