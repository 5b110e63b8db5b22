#pragma once
// The answers of the creatures and the game camera to the cut-scene agent of
// the core, put in place at start-up. The HUD's part keeps the core's
// defaults until the HUD's fader is reached from the core.
#include "game/core/RtcScriptServices_G.h"

class RtcForCore_G : public RtcScriptServices_G {
 public:
  bool IsCreature(Agent_K* a) const override;
  bool IsPlayer(Agent_K* a) const override;
  void SetNonInteractive(Agent_K* a, bool f0, bool f1, bool f2, bool f3) const override;
  void SetInteractive(Agent_K* a, bool f) const override;
  void HideCreature(Agent_K* a) const override;
  void UnHideCreature(Agent_K* a) const override;
  void HideAllCreaturesForRtc(bool hide) const override;
  void FacePosition(Agent_K* a, const Vec3f& p) const override;
  void ClearPositionToFace(Agent_K* a) const override;
  void StopAnims(Agent_K* a) const override;
  BaseObject_KHdl GetMover(Agent_K* a) const override;
  Node_K* GetWalkerNode(const BaseObject_KHdl& mover) const override;
  bool IsWalkerWaiting(const BaseObject_KHdl& mover) const override;
  void SetWalkerNonInteractive(const BaseObject_KHdl& mover) const override;
  void StartWalk(Agent_K* a, const Vec3f& target, float speed) const override;
  void EndWalk(const BaseObject_KHdl& mover) const override;
  void PlaceCreature(Agent_K* a, const Vec3f& p) const override;
  void PlaceCreature(Agent_K* a, const Vec3f& p, const Quat& q) const override;
  void SetPointToAvoid(const Vec3f& p, float radius) const override;
  void PlayAnimAndWait(Agent_K* a, const Animation_KHdl& anim, int msg) const override;
  void SendCAMCommand(Game_K* game, long id, CAM_COMMUNICATION* record) const override;
  void CamRtcReset(Game_K* game) const override;
  void HidePlayerInterface(Agent_K* a) const override;
  void ShowPlayerInterface(Agent_K* a) const override;

  static void Install();
  static void Uninstall();
};
