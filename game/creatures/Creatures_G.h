#pragma once
// The agent of every character: it makes a plain creature's mover, finds the
// creature's block of tunables from its model's name id, answers the ability
// questions the states ask (a plain creature's answers; the friend, enemy and
// player classes override them), keeps the objects linked to its bones and
// hides the creature for cut-scenes, sleeps and wakes it.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/DynPtrArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"
#include "game/core/BaseAgent_G.h"

class BoneNode_K;
class CreaturesMove_G;

// One object attached to a bone of the creature.
struct ObjectLinked_K {
  Agent_KHdl Agent;
  Node_KHdl Node;
  BoneNode_K* Bone = nullptr;
  int32_t BoneIndex = -1;
  Name_K Name;
  Vec3f Offset{0, 0, 0};
  uint8_t Active = 0;
};

class Creatures_G : public BaseAgent_G {
  ABC_AGENT_CLASS(BaseAgent_G)

 public:
  // Class-kind bits of the creature classes.
  static constexpr uint32_t kKindCreature = 0x2;
  static constexpr uint32_t kKindFriend = 0x4;
  static constexpr uint32_t kKindPlayer = 0x8;
  static constexpr uint32_t kKindEnemy = 0x400;
  // Where the markers of the characters' tunables blocks are looked for.
  static constexpr int32_t kFirstBlock = 10000;
  static constexpr int32_t kTableMask = 0x3FFF;
  // The two trailing floats of a player's node.
  static constexpr float kPlayerNear = 2.0f;
  static constexpr float kPlayerFar = 15.0f;
  static constexpr uint32_t kSleeping = 0x40000;
  static constexpr uint32_t kNoSuspend = 0x20000;

  static BaseObject_K* NewObject();
  static void InitClass();

  Creatures_G();
  ~Creatures_G() override;

  void Init() override;
  bool MarkHandles() override;
  void Reset() override;
  void UseNode(Node_KHdl& node) override;
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;
  // A creature refuses every interaction.
  unsigned long long AuthorizeInteractionWith(Agent_KHdl&, unsigned long long) override { return 0; }
  bool IsCreature() override { return true; }
  void Sleep() override;
  void WakeUp() override;

  // The abilities and answers of a plain creature.
  virtual bool IsEnemy() { return false; }
  virtual float GetRunAnimSpeed() { return 1.0f; }
  virtual float GetWalkAnimSpeed() { return 1.0f; }
  virtual long GetStartingState();
  virtual float GetParameterSPEED() { return 1.4f; }
  virtual float GetParameterRUNANIMSPEED() { return 1.0f; }
  virtual bool DoIntercationWithActionButton();
  virtual long GetAnimationWait() { return 1; }
  virtual bool IsPlayer() { return false; }
  virtual float GetRunningGravity() { return Parameter(103); }
  virtual bool IsInvincible() { return false; }
  virtual bool DecreaseNbImpacts(long n);
  virtual void UpdateParticles() {}
  virtual void StopParticles() {}
  virtual bool HasJump() { return false; }
  virtual bool HasDoubleJump() { return false; }
  virtual bool HasBumper() { return false; }
  virtual bool HasRope() { return false; }
  virtual bool HasTiko() { return false; }
  virtual bool HasForwaldi() { return false; }
  virtual bool HasSticky() { return false; }
  virtual bool HasFishing() { return false; }
  virtual bool HasDash() { return true; }
  virtual bool HasChaseAnim() { return false; }
  virtual bool HasActionHelpers() { return false; }
  virtual bool HasBallImpactable() { return false; }
  virtual float GetPersoHeight() { return 0.7f; }
  virtual bool HasBoneManipulator() { return false; }
  virtual void CheckDefaultCommand() {}
  // The gravity an enemy runs with, set by the AI commands that keep it in
  // place and put back by those that chase; a plain creature keeps its own.
  virtual void SetRunningGravity(float) {}
  virtual void RestoreDefaultRunningGravity() {}

  // The behaviours that turn the animation and volume messages into sounds,
  // effects, teleports and mission starts. Contact, NoteTrackSample and
  // CheckRtcScriptMessage belong to no category: they run only when
  // activated one by one.
  long AnimChange(behavior_state_type code, ABC_Behavior* rec);
  long Contact(behavior_state_type code, ABC_Behavior* rec);
  long NoteTrackSample(behavior_state_type code, ABC_Behavior* rec);
  long CheckRtcScriptMessage(behavior_state_type code, ABC_Behavior* rec);
  long ExecuteTeleportZone(behavior_state_type code, ABC_Behavior* rec);
  long EnterTeleportZone(behavior_state_type code, ABC_Behavior* rec);
  long FX_WeaponBlur(behavior_state_type code, ABC_Behavior* rec);
  long CheckFootOnGround(behavior_state_type code, ABC_Behavior* rec);
  long CheckFootPrintOnGround(behavior_state_type code, ABC_Behavior* rec);
  long CheckStartMission(behavior_state_type code, ABC_Behavior* rec);
  long ParticlesEfx(behavior_state_type code, ABC_Behavior* rec);
  long ParticlesEfxPause(behavior_state_type code, ABC_Behavior* rec);
  long ParticlesEfxReset(behavior_state_type code, ABC_Behavior* rec);

  // Tunable n of the creature's block; the index wraps at the table's end.
  float Parameter(int32_t n) const;
  // The first index from 10000 up whose entry holds the 32 bits of the id;
  // -1 when none does. The bits are compared, not the floats, so that an id
  // that reads as a NaN or as a signed zero is found as itself.
  static int32_t FindParameterBlock(uint32_t nameId);

  // The creatures registered with their games, in order of registration.
  static long GetAgentCount();
  // Empties the class-wide list (the game layer closing: a creature still
  // registered then must not keep memory of a heap that is about to go).
  static void FlushInstances() { instances.Flush(); }
  // Null past the count.
  static Creatures_G* GetIndAgent(long i);
  static void SetPointToAvoid(const Vec3f& point, float radius);
  // Hides (or shows again) every creature that is not a player around a
  // cut-scene; one hidden before stays hidden.
  static void HideAllCreaturesForRtc(bool hide);

  // Links the system object of that name to the bone of that index: a second
  // call for the same bone and name only re-activates the object. Nothing
  // happens without a game, without a skinned model, for a bone outside the
  // skeleton or when the game makes no agent for the object.
  void AddLinkedObject(long boneIndex, const Name_K& name);
  void AddToStaticList();
  void RemoveFromStaticList();
  void HideLinkedObjects();
  void HideLinkedObject(const Name_K& name);
  void RemoveLinkedObjects();
  void DeleteLinkedObjects();
  void UpdateLinkedObjects();
  // Places one linked node on its bone, scaled with the creature and lit as
  // it is, and shows it.
  void UpdateLinkedObject(BoneNode_K* bone, Node_K* linked, const Vec3f& offset);
  void AddLinkedObjects(float scale);
  void HideCreature();
  void UnHideCreature();
  void InitVars();
  // The impact sound at a random pitch, and one time in two the impact
  // voice, no louder than the dialogue volume allows.
  void SetImpactSound();

  float LinkedObjectScale = 1.0f;
  uint8_t HiddenBeforeRtc = 0;
  DynArray_K<ObjectLinked_K, 8, 1, 1, 4> LinkedObjects;
  Manipulator_KHdl WeaponBlurData;
  // The weapon trail between two bones that the animation messages switch
  // on and off: its bones (null none), its extra value and whether it
  // shows.
  struct WeaponTrail_G {
    const BoneNode_K* firstBone = nullptr;
    const BoneNode_K* secondBone = nullptr;
    uint32_t extra = 0;
    uint8_t on = 0;
  } WeaponTrail;
  CreaturesMove_G* MoveCache = nullptr;
  int32_t ParameterBase = kFirstBlock;
  float Life = 1.0f;
  Quat TeleportRot;
  Vec3f TeleportPos{0, 0, 0};
  uint8_t CheckPointPending = 0;
  Manipulator_KHdl BoneManip;
  int32_t NbImpacts = 1;
  int32_t ActionContext = -1;

  static Vec3f PointToAvoid;
  static float AvoidDistance;
  static uint8_t HasPointToAvoid;

 private:
  Node_K* NodePtr() const { return node_.GetPtr(); }
  bool NodeHidden() const;
  void ActivateMessageBehaviors();
  // The frame of the message behaviours: in category 0 ("cat_default")
  // unless it runs only when activated by itself; the body answers the codes
  // of its own (start test, start, run, end, wait test, do).
  using MessageBody = long (*)(Creatures_G& self, long code, ABC_Behavior* rec);
  long MessageBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec, bool inDefaultCategory,
                       MessageBody body);
  void SetPlayerNodeFloats();
  // Frees every particle effect on the creature's node.
  void KillParticlesOnNode();
  // The name id of the model the creature's node carries; 0 without one.
  uint32_t ModelNameId() const;
  bool reportedMissingBlock_ = false;

  static DynPtrArray_K<Creatures_G*, 8, 4> instances;
};
