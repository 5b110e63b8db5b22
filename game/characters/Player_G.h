#pragma once
// A character a player plays: a creature with the pad-driven player mover,
// its height and speed from its tunables block, and the checkpoint it goes
// back to. Registered with its game, it reads its pad through an action
// context of the game's input actions, bound to the pad of its game slot.
#include "game/characters/Friends_G.h"

class HudLink_G;

class Player_G : public Friends_G {
  ABC_AGENT_CLASS(Friends_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  Player_G();
  ~Player_G() override;

  // Joining a game, the player makes its head-up display (once) and tells
  // it whose it is.
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;
  bool MarkHandles() override;

  bool IsPlayer() override { return true; }
  float GetPersoHeight() override { return Parameter(40); }
  float GetParameterSPEED() override { return Parameter(107); }
  virtual bool IsIAControlled() { return false; }

  long GetPlayerIndex() const { return GetPlayerId(); }
  void SetActionContext(int32_t context) { ActionContext = context; }

  // Takes n hit points from the player's saved health; nothing outside a
  // one-player game, for the cook, while the player is invincible or while
  // the level holds its interactions. True when it applied.
  bool SetImpact(long n);

  // The registered players, in order of registration; null past the count.
  static long GetNbPlayers();
  static Player_G* GetIndAgent(unsigned long i);
  // Empties the list of players (the game layer closing: a player still
  // registered then must not keep memory of a heap that is about to go).
  static void FlushPlayers();
  // Decides whether its head-up display is drawn; for now it always is.
  void UpdateNeedToBeDrawn() {}
  // Its head-up display's windows, shown or hidden (the pages of the
  // display come with them).
  void ShowPlayerInterface();
  void HidePlayerInterface();

  // Its head-up display (null before it joined a game, or without the
  // display's class).
  HudLink_G* GetHud() const;
  BaseObject_KHdl Hud;

  // Where the player goes back to when sent to its checkpoint.
  Vec3f CheckPointPos{0, 0, 0};
  Quat CheckPointRot;
  // Frames during which the pad's presses are locked (set when play resumes
  // after a menu); the mover counts it down.
  long InputLockFrames = 0;

 protected:
  const char* MoverClass() const override { return "PlayerMove_G"; }

 private:
  void RemoveFromPlayers();
  void MakeHud(const Game_KHdl& game);
  // The player's action context of the game's input template, on its pad.
  void OpenInputContext();
  void CloseInputContext();
};
