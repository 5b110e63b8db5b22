#pragma once
// A collectable of the level. For now its list of the live ones, its home
// and the flight to a player that the death states stop; taking one, its
// keyword lines and the player's attraction are still to come.
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"
#include "game/objects/agents/ObjectAgent_G.h"
#include "game/objects/agents/ObjectList_G.h"

class BitArray_K;
class IT_COLLECTMove_G;
class Player_G;

class IT_COLLECT_G : public ObjectAgent_G {
  ABC_AGENT_CLASS(ObjectAgent_G)
 public:
  // Forgets every listed one (the game layer closing).
  static void FlushInstances();
  static BaseObject_K* NewObject();
  static void InitClass();
  // The kind bit of a collectable.
  static constexpr uint32_t kKindCollect = 0x80;

  IT_COLLECT_G();
  ~IT_COLLECT_G() override;
  // Lists the collectable (first) and takes its node's place as its home.
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;
  // Asleep, it is in no list.
  void Sleep() override { RemoveFromStaticList(); }
  void WakeUp() override { AddToStaticList(); }

  // The collectable flies to the player.
  void GotoPlayer(Player_G* player);
  IT_COLLECTMove_G* GetCollectMove() const;

  static unsigned long GetAgentCount();
  // Null past the count.
  static IT_COLLECT_G* GetIndAgent(unsigned long i);
  // The index of the node's collectable, its save bit; -1 for none.
  static long GetIdFromCollect(const Node_K* node);
  // The node's collectable; null for none.
  static IT_COLLECT_G* GetCollect(const Node_K* node);
  // Takes again, at level load, the collectables whose save bits are set;
  // none are taken back yet.
  static void SetCollectedFromSave(const BitArray_K&) {}
  // Every collectable flying to the player stops and goes back home.
  static void ResetAllGotoPlayer(Player_G* player);
  // The node's collectable cannot be taken for the time and animates from
  // the start position.
  static void WaitBeforeToTake(const Node_KHdl& node, float seconds, const Vec3f& start);
  // Moves the collectable and its node.
  virtual void ChangePos(const Vec3f& pos);

  void AddToStaticList();
  void RemoveFromStaticList();

  // Where it rests, in the world.
  Vec3f homePosition{0, 0, 0};

 private:
  static ObjectList_G<IT_COLLECT_G> STC_Instances;
};
