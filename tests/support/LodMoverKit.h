#pragma once
// Test support for the level-of-detail mover's walking, clinging and
// carrying: a mover that picks up by touch and may cling (the two flags the
// game's movers set), given a skeleton of its own; an agent with a mover
// whose answers to an interaction can refuse; and a small skeleton whose
// hands and carry bone stand where a test wants them.
#include "engine/agents/LodMove_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/geometry/Skel_K.h"

class ClassManager_K;

class TestLodMove_K : public LodMove_K {
 public:
  static constexpr uint64_t kTestFlags = MoverLow(0x100000) | MoverLow(0x200000);
  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override;
  void UseSkeleton(Skel_K* skel) { skelObject_ = skel ? Skel_KHdl(skel->GetHandle()) : Skel_KHdl(); }
  // How far the landing probes reach past the edge; the engine's 0.2
  // lands them on the edge's own line, between two patches.
  float ClingEdgeLandDist() override { return landDist; }
  float landDist = 0.3f;
};

// An agent with a mover that answers every interaction with `answer`
// (1 refuses).
class CarryToy_K : public MovingAgent_K {
  ABC_AGENT_CLASS(MovingAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  CarryToy_K();
  unsigned long long AuthorizeInteractionWith(Agent_KHdl& other, unsigned long long interaction) override;
  void Adopt(ObjectMove_K* mover) { SetObjectMove(BaseObject_KHdl(mover->GetHandle())); }

  unsigned long long answer = 2;
};

struct BoneAt {
  long index;
  Vec3f at;
};

// A skeleton of `count` bones under a root at the origin, each bone at the
// origin unless placed by `placed`, indexed in the order written (the
// animation manager's ids are not asked); kept alive by the object
// system's roots. Null when it cannot be made.
Skel_K* MakeTestSkeleton(ClassManager_K& cm, const char* name, long count, std::initializer_list<BoneAt> placed);
// Registers the classes above with the class manager.
void RegisterLodMoverKit(ClassManager_K& cm);
