#pragma once
// One running level: binds one loaded world to a fixed number of player
// slots, the camera agents and camera nodes that show them, the game's
// registry of movers and players (ObjectsGame_K), the agents that live in the
// world and the viewports the game is shown on. The game manager creates,
// updates, activates and removes games; console lines drive it.
//
// The game tells its agents about itself with messages: 94 activated, 95
// deactivated, 96 reset. Delivery masks pick players (1), camera agents (2),
// playing cut-scene agents (4) and the other agents (8).
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/animation/Rtc_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/String_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"

class Game_K : public BaseObject_K {
 public:
  // Message ids the game sends.
  enum : int { MSG_GAME_ACTIVATED = 94, MSG_GAME_DEACTIVATED = 95, MSG_GAME_RESET = 96 };
  // Delivery groups.
  enum : unsigned long { TO_PLAYERS = 1, TO_CAMERAS = 2, TO_RTC = 4, TO_AGENTS = 8, TO_ALL = 15 };
  static constexpr long kMaxPlayers = 4;
  static constexpr long kMaxViewports = 4;

  // A pending sub-level entry; nothing fills the list yet.
  struct SubInterp_K {
    int32_t id = 0;
    int32_t index = 0;
  };

  static BaseObject_K* NewObject();
  Game_K();
  ~Game_K() override;

  void Init() override;
  bool MarkHandles() override;

  void SetGameWorld(const World_KHdl& world, const char* name);
  void Update(float dt);

  long GetFirstVp() const;
  long GetNbVp() const;
  bool IsActive() const { return GetFirstVp() >= 0; }
  void Activate(long firstVp, long nbVp);
  void Deactivate();
  void Suspend();
  void Restore();
  void Reset();
  void ResetGame() { Reset(); }

  // Returns the number of agents the message reached.
  long SendMessage(unsigned long mask, int msg, float f = kNoMsgParam);
  long SendMessage(unsigned long mask, const BaseObject_KHdl& sender, int msg, float f = kNoMsgParam);
  void FlushMessage(unsigned long mask, int msg);

  // Agents of the world.
  void InitAgent(Node_K* node, bool sons, bool brothers);
  bool CreateAgentForNode(Node_K* node, Name_K className);
  Agent_KHdl CreateAgentForSystemObject(const Name_K& name, Name_K className, Node_KHdl parent,
                                        unsigned long setFlags, unsigned long clearFlags);
  void DeleteAgentOfSystemObject(const Agent_KHdl& agent);
  void DeclareOtherAgent(const Agent_KHdl& agent);
  bool UnRegisterFromGame(Agent_KHdl agent);
  void ReleaseAgent(Node_K* node, bool sons, bool brothers);

  // Players and viewports. SetGamePlayerNb is false when a slot's camera
  // agent or camera node could not be made; the game is then unusable.
  bool SetGamePlayerNb(long count, bool mono, const Name_K& cameraClass);
  long AddGamePlayer(long playerId, const Name_K& name, long teamId);
  long AddGamePlayerUnlocated(long playerId, const Name_K& name, long teamId) {
    return AddGamePlayer(playerId, name, teamId);
  }
  long SetPlayerLocated(long slot, long plotId, long variant);
  void RemoveGamePlayer(long slot, bool checkHandles);
  void ActivatePlayer(long slot);
  void DeactivatePlayer(long slot);
  void SuspendVpCamera(long vp);
  void RestoreVpCamera(long vp);
  bool GetPlayerPos(Vec3f& out, long slot) const;
  long GetPlayerId(const Agent_KHdl& agent) const;
  void DeclarePlayerManipulators(long slot, const PlayAnim_KHdl& anim, const LodMove_KHdl& mover);
  void DeclareObjectManipulator(const ObjectMove_KHdl& mover);
  void UnDeclareObjectManipulator(const ObjectMove_KHdl& mover);
  void DeclareNodeManipulator(const Node_KHdl& node);
  void UnDeclareNodeManipulator(const Node_KHdl& node);
  void DeclareSkelManipulator(const PlayAnim_KHdl& anim);
  void UnDeclareSkelManipulator(const PlayAnim_KHdl& anim);
  void DeclareParticlesManipulator(const PlayParticles_KHdl& player);
  void UnDeclareParticlesManipulator(const PlayParticles_KHdl& player);
  void DeclareObjectGame(const ObjectGame_KHdl& object);

  // Cut-scene slots. Message 43 tells the player, camera and other agents
  // that a cut-scene started, with its viewport as float. Slots are 0-based.
  enum : int { MSG_RTC_STARTED = 43 };
  static constexpr long kMaxRtcSlots = 256;
  // Resizes the slots: new ones are empty, dropped ones forgotten. False for
  // a count below 0 or above kMaxRtcSlots.
  bool SetRtcNb(long count);
  long GetRtcNb() const { return rtcAgents_.GetSize(); }
  Agent_KHdl GetRtcAgent(long slot) const {
    return slot >= 0 && slot < rtcAgents_.GetSize() ? rtcAgents_[slot] : Agent_KHdl();
  }
  // False when the slot is outside the range or no cut-scene agent of
  // className can be made; the slot then keeps what it held.
  bool SetRtc(long slot, const Rtc_KHdl& rtc, const Name_K& className);
  // Starts the slot's cut-scene on firstVp + vpOffset (vpOffset < 0: on
  // firstVp; 0 when that is negative). False for a slot outside the range, an
  // empty slot or a viewport beyond the game's four.
  bool StartRtc(long slot, long vpOffset);
  // slot < 0: whether any slot plays.
  bool IsRtcActive(long slot) const;
  // False while a cut-scene plays; changes nothing.
  bool TryToSuspend() const;
  // slot < 0: every filled slot. False for a slot outside the range or empty.
  bool ShutRtc(long slot);
  // Drops the slot's player in front of its viewport's camera, on the ground.
  void SetPersoCameraPos(long slot);

  // A streaming request: the agent is told msg once the game took pos into
  // account.
  void Stream(const Vec3f& pos, Agent_KHdl agent, int msg);

  // Sub-levels and sub-data of the world. Messages 97 (a sub-level became
  // present, with its record index) and 99 (a sub-data became present, with
  // its id) go to the players, cameras and other agents.
  enum : int { MSG_SUBLEVEL_PRESENT = 97, MSG_SUBDATA_PRESENT = 99 };
  enum : unsigned long { TO_STREAMED = TO_PLAYERS | TO_CAMERAS | TO_AGENTS };
  enum : long { SUB_LEVEL = 1, SUB_DATA = 2 };
  // Index of the first record of the world's sub-world table with that kind
  // and id, or -1.
  long GetSubId(long id, long kind) const;
  // Attaches a loaded sub-level to its record and shows it in the game.
  void AddSubLevel(const SubWorld_KHdl& sub, long id);
  // The record indices (ascending, no repeats) and ids of the sub-levels
  // wanted at pos; returns their count.
  long GetSubLevelId(const Vec3f& pos, DynArray_K<long>& indices, DynArray_K<long>& ids, bool unused = false);
  // Registers "LoadSubLevel", "LoadSubData", "RemoveSubData" and "RemoveSubLevel".
  static void RegisterGameCommand();
  const Agent_KHdl& GetStreamAgent() const { return streamAgent_; }
  int GetStreamMessage() const { return streamMessage_; }
  const Vec3f& GetStreamPos() const { return streamPos_; }
  DynArray_K<int32_t, 8, 0, 0, 4>& GetForcedSubLevels() { return forcedSubLevels_; }

  const World_KHdl& GetWorld() const { return world_; }
  World_K* GetWorldPtr() const;
  const Node_KHdl& GetSubRoot() const { return subRoot_; }
  const char* GetGameName() const { return name_; }
  long GetPlayerCount() const { return playerCount_; }
  CameraAgent_KHdl GetCamera(long slot) const { return InSlots(slot) ? cameras_[slot] : CameraAgent_KHdl(); }
  LodMove_KHdl GetMover(long slot) const { return InSlots(slot) ? movers_[slot] : LodMove_KHdl(); }
  Agent_KHdl GetPlayer(long slot) const { return InSlots(slot) ? players_[slot] : Agent_KHdl(); }
  Node_KHdl GetCameraNode(long slot) const { return InSlots(slot) ? cameraNodes_[slot] : Node_KHdl(); }
  const ObjectsGame_KHdl& GetObjectsGame() const { return objectsGame_; }
  long GetAgentCount() const { return agents_.GetSize(); }
  Agent_KHdl GetAgent(long i) const { return i >= 0 && i < agents_.GetSize() ? agents_[i] : Agent_KHdl(); }
  long GetObjectGameCount() const { return objectGames_.GetSize(); }
  ObjectGame_KHdl GetObjectGame(long i) const {
    return i >= 0 && i < objectGames_.GetSize() ? objectGames_[i] : ObjectGame_KHdl();
  }
  bool IsRegistering() const { return registering_ != 0; }

  // Appended to the names of start points.
  static String_K<256> m_AddStartBaseName;

 private:
  bool InSlots(long slot) const { return slot >= 0 && slot < playerCount_; }
  ObjectsGame_K* Registry() const { return objectsGame_.GetPtr(); }
  template <class Fn>
  void ForEachObjectGame(Fn&& fn);
  // The slot's viewport, or -1 while the game shows none.
  long SlotViewport(long slot, long firstVp, long nbVp) const;
  Node_K* WorldRoot() const;
  Node_KHdl WorldNode(const char* name) const;
  void SetWorldViewports(long nbVp, long firstVp);

  World_KHdl world_;
  Node_KHdl subRoot_;
  char name_[256];
  DynArray_K<CameraAgent_KHdl, 4, 1, 1, 4> cameras_;
  DynArray_K<LodMove_KHdl, 4, 1, 1, 4> movers_;
  DynArray_K<Agent_KHdl, 4, 1, 1, 4> players_;
  DynArray_K<Node_KHdl, 4, 1, 1, 4> cameraNodes_;
  ObjectsGame_KHdl objectsGame_;
  DynArray_K<ObjectGame_KHdl, 16, 1, 1, 4> objectGames_;
  DynArray_K<Agent_KHdl, 100, 1, 1, 4> agents_;
  DynArray_K<Agent_KHdl, 4, 1, 1, 4> rtcAgents_;
  int32_t playerCount_ = 0;
  uint8_t registering_ = 0;
  int32_t firstNewAgent_ = 0;
  int32_t initDepth_ = 0;
  Agent_KHdl streamAgent_;
  DynArray_K<int32_t, 8, 0, 0, 4> forcedSubLevels_;
  int32_t streamMessage_ = 0;
  Vec3f streamPos_{0, 0, 0};
  BitArray_K bits_;
  DynArray_K<int32_t, 8, 0, 0, 4> spare_;
  DynArray_K<SubInterp_K, 8, 0, 0, 4> subInterps_;
};

