#pragma once
// The agent a game gives a collision volume's node when the volume names no
// class of its own. It reads the volume's parameters for the classes built
// on it and starts or resets the animations the volume lists; the meaning of
// each parameter belongs to the class that reads it.
#include "engine/agents/Agent_K.h"
#include "engine/scene/CollisionVol_K.h"

class VolumeAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // The volume on the agent's node; null when the node carries none.
  CollisionVol_K* GetVolume() const;
  // Null handles and 0 without a volume or outside its lists.
  Node_KHdl GetNodeParam(long index) const;
  float GetFloatParam(long index) const;
  long GetNbNodeAnim() const;
  AnimFrame_KHdl GetNodeAnim(long index) const;
  // Node animations, then material animations.
  void StartAnims();
  void ResetAnims();
};
