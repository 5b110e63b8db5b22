#pragma once
// A breakable object of the level: a crate, a jar, a bomb-shy wall that the
// creatures' actions break. It lists the actions that break it and the
// sphere they must reach; broken, its node's lines run (for now only "HIDE")
// and the pieces hidden under it appear. Its pulsing, its effects, sounds,
// texts and cut-scenes, the collectables' waiting, the missions' report and
// the save come later.
#include "engine/agents/Agent_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "game/objects/agents/ObjectKeywords_G.h"
#include "game/objects/agents/ObjectList_G.h"

class BitArray_K;
class CreaturesMove_G;
class Node_K;
class UserDefine_K;
struct Segment_K;

class IT_Break : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)
 public:
  // Forgets every listed one (the game layer closing).
  static void FlushInstances();
  static BaseObject_K* NewObject();
  static void InitClass();
  // The actions a breakable may accept; TESTCOL asks for a clear line to it.
  enum : unsigned long {
    STOMP = 0x1,
    SPIN = 0x2,
    TACLE = 0x4,
    JUMP = 0x8,
    STONE = 0x10,
    STICK = 0x20,
    BOMB = 0x40,
    HITCALLBACK = 0x80,
    CHARGE = 0x100,
    ACTION = 0x200,
    PUNCH = 0x400,
    TESTCOL = 0x800,
  };

  // A breakable plays sounds: its sound class comes from its node.
  IT_Break() { classFlags |= kSoundClassFromNode; }
  ~IT_Break() override;
  // Lists the breakable, hides its pieces, reads its keyword lines and its
  // action sphere.
  void RegisterWithGame(Game_KHdl& game) override;
  // Shown whole again, its pieces hidden.
  void Reset() override;

  static long GetAgentCount();
  // Null past the count.
  static IT_Break* GetIndAgent(unsigned long index);
  // The index of the node's breakable, its save bit; -1 for none.
  static long GetIdFromBreak(const Node_K* node);
  // Resets every breakable once more after a game reset; nothing yet.
  static void ResetAll();
  // Breaks again, at level load, the breakables whose save bits are set;
  // none are broken back yet.
  static void SetBreakFromSave(const BitArray_K&) {}
  // Tests the action along the segment from the main player's position
  // raised by 0.25 along the offset against every breakable; true when one
  // broke.
  static bool CollisionWithPlayer(unsigned long action, const Vec3f& offset);
  // Breaks the object when it accepts the action, is shown and active and
  // the segment meets its action sphere; true when it broke.
  virtual bool TestBreak(unsigned long action, const Segment_K& segment, CreaturesMove_G* mover);
  // fromSave: a break the save remembers, restored without its show.
  virtual void Break(bool fromSave);
  // An inactive breakable is translucent and cannot break.
  void ActiveThisBreak(bool active);
  // The sphere the actions must reach, its radius scaled.
  Sphere_K GetActionSphere() const;

  // Reads the keyword lines: false (with a report) for a line it could not
  // take.
  bool ReadSettings(Node_K& node);

  unsigned long actionFlags = 0;
  bool active = true;
  bool hidden = false;
  bool needsActivation = false;
  bool saved = false;
  float radiusFactor = 1.0f;
  // In world space.
  Sphere_K actionSphere{{0, 0, 0}, 0.0f};

 private:
  // One keyword line of its settings; false when it could not take it.
  bool ReadLine(object_keywords_g::Words& words, const char* name);
  static ObjectList_G<IT_Break> instances;
};
