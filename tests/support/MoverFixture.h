#pragma once
// Test support for movers: a loaded mover world with the script manager,
// movers made by class name, toy agents that record what reaches them, and
// doubles of what the engine does not hold yet (a flat ground answering the
// mesh families of the masks, an animation player taking forces, object
// data taking shadows).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/agents/ObjectMove_K.h"
#include "engine/agents/VolumeAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/geometry/Object_K.h"
#include "tests/support/MoverWorld.h"
#include "tests/support/ToyAgents.h"
#include "tests/support/WorldLoading.h"

// The agent a mover carries: its own collision messages, and optionally an
// animation player (class flag 0x80).
class MoverToy_K : public ToyAgent_K {
  ABC_AGENT_CLASS(ToyAgent_K)

 public:
  static BaseObject_K* NewObject();
  bool GetCollisionMessageIn(int& id) override;
  bool GetCollisionMessageOut(int& id) override;
  const PlayAnim_KHdl& GetPlayAnim() const override { return player; }

  int in = 0, out = 0;
  PlayAnim_KHdl player;
};

// A volume agent that logs the movers' calls as "Entering A", "Staying B"
// (the node's name as given by the test) into a log shared by all of them.
class LoggingVolume_K : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  void StartAnims() override;
  void Entering(const Agent_KHdl& agent) override;
  void Inside(const Agent_KHdl& agent) override;
  void Exiting(const Agent_KHdl& agent) override;
  void Staying(const Agent_KHdl& agent) override;

  std::string label;
  long starts = 0;
  static std::vector<std::string> log;

 private:
  void Note(const char* what, const Agent_KHdl& agent);
};

// A player that records the spherical forces it is given.
class RecordingPlayer_K : public PlayAnim_K {
 public:
  static BaseObject_K* NewObject();
  bool AddSphericForce(const Sphere_K& sphere, float power, float unused) override;
  std::vector<float> powers;
};

// Object data that records the shadows it is given.
class RecordingDatas_K : public ObjectDatas_K {
 public:
  static BaseObject_K* NewObject();
  void SetShadowData(Node_K* node, const Vec3f& origin, ColLineResult_K& ground, float radius) override;
  long shadows = 0;
  Vec3f origin{0, 0, 0};
  Vec3f ground{0, 0, 0};
  float radius = 0;
};

// A flat ground at the given height over a square of the given half side
// round its node,
// met by segments whose wanted mask's high word shares a bit with `families`
// (the mesh families 0xE0 by default); every segment asked is recorded, as
// (start height, length). Its hits carry the surface flags given.
class FlatGround_K : public Object_K {
 public:
  static BaseObject_K* NewObject();
  FlatGround_K();
  ~FlatGround_K() override;
  // A ground still on its node when the test ends goes with the heap, its
  // destructor never run: what it recorded is given back here first.
  static void ReleaseLive();
  long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                         uint64_t wanted, uint64_t excluded) override;

  float height = 0.0f;
  float half = 100.0f;
  uint32_t families = 0xE0;
  uint32_t surface = 0x2;
  // A ceiling is met from below, by segments going up.
  bool ceiling = false;
  std::vector<std::pair<float, float>> asked;
};

class MoverFixture : public WorldLoadingFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the mover world, after the records that `extra` adds, and
  // updates it once.
  World_K* Load(const std::vector<MoverLodSpec>& lods, const std::vector<PlacedVolume>& volumes = {},
                const std::function<void(BigFileWriter&)>& extra = {});
  Node_K* NodeOf(const char* name) const;
  // A mover of the class on the node, with a toy of the class as the node's
  // agent (none when cls is null).
  template <class M = ObjectMove_K>
  M* Carry(const char* node, const char* moverClass = "ObjectMove_K", const char* cls = "MoverToy_K") {
    return dynamic_cast<M*>(CarryObject(node, moverClass, cls));
  }
  ObjectMove_K* CarryObject(const char* node, const char* moverClass, const char* cls);
  // A volume agent of the class on the volume node (a logging one by default).
  template <class A = LoggingVolume_K>
  A* Watch(const char* volume, const char* cls = "LoggingVolume_K") {
    return dynamic_cast<A*>(WatchWith(volume, cls));
  }
  VolumeAgent_K* WatchWith(const char* volume, const char* cls);
  // An object of a class registered here, kept alive for the test.
  template <class T>
  T* Make(const char* cls) {
    return dynamic_cast<T*>(Keep(cls));
  }
  BaseObject_K* Keep(const char* cls);
  // Puts a flat ground at the height on the node, in place of its object.
  FlatGround_K* GroundOn(const char* node, float height);

  // The ids of the messages waiting for the agent, in order, and the agent
  // each came from.
  static std::vector<int> Heard(const ABC_Agent* agent);
  static std::vector<BaseObject_KHdl> Senders(const ABC_Agent* agent);

  std::unique_ptr<AgentScope> agents;
  World_K* world = nullptr;
  MoverToy_K* toy = nullptr;
};
