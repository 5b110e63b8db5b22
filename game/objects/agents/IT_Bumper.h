#pragma once
// A bumper pad or catapult of the level: its kind and throw values come from
// the keyword lines of its node ("BUMPER_IMMEDIAT", "BUMPER_IMMEDIAT_NOLINK",
// "BUMPER_COMPRESSION", "BUMPER_CATAPULTE"; "HEIGHT_EJECTION",
// "COEF_SPEED_EJECTION", "HEIGHT_CANCEL", "COEF_SPEED_CANCEL" with a number),
// its throw targets from its child nodes "DESTINATION" and "CANCEL". A pad
// without its compression (313) or ejection (314) animation compresses for no
// time and throws at once; it has no link anchor, so a creature stays where
// it landed on it.
#include "engine/core/Math3D_K.h"
#include "game/characters/LightVolAnimatedAgent_K.h"
#include "game/creatures/CreatureSupports_G.h"

class UserDefine_K;

class IT_Bumper : public LightVolAnimatedAgent_K, public CreatureBumper_G {
  ABC_AGENT_CLASS(LightVolAnimatedAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // The kind bit of a bumper.
  static constexpr uint32_t kKindBumper = 0x40000000;

  IT_Bumper() { agentFlags |= kKindBumper; }
  ~IT_Bumper() override = default;
  void UseNode(Node_KHdl& node) override;
  // Reads the keyword lines; an unknown kind leaves the pad unusable, a
  // value that is no finite number keeps 0 (reported).
  void ReadSettings(UserDefine_K* text, const char* nodeName);

  // The bumper nearest to the point, or null.
  static IT_Bumper* GetNearestBumper(const Vec3f& pos);
  float GetCompressionDuration() override;
  bool GetLinkInfos(Vec3f& pos, Quat& rot) override;
  // The magnet anchor's world position; false without one.
  virtual bool GetMagnetPos(Vec3f& pos);
  bool IsPlayerEjected() override;
  void StartCompression() override;
  void StartEjection() override;
  void StartCancel() override;
  bool GetDestinationPos(Vec3f& pos) override;
  bool GetCancelPos(Vec3f& pos) override;
  Node_KHdl GetPadNode() override;

 private:
  bool ChildPos(const char* name, Vec3f& pos);
  uint8_t ejecting_ = 0;
};
