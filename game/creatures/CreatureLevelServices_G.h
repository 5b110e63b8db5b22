#pragma once
// What the player's own states (the punch, drowning, the death cut-scene and
// the return to the checkpoint) and its dialogue lines ask of the game
// around them: the shake of the controller, the player's vitals and the
// difficulty, the screen fader's state, the level's cut-scenes and music,
// the console's queue and the dialogue groups, all answered from the game
// core below the creatures. (The objects above them that hear of a death,
// the collectables and the conditions, are reached through
// CreatureObjectServices_G.)
#include "engine/core/Math3D_K.h"

class CreaturesMove_G;
class DialogGroup_G;
class World_K;

class CreatureLevelServices_G {
 public:
  virtual ~CreatureLevelServices_G() = default;

  // The analogue value of the shake action in the creature's input context
  // (0 without one).
  virtual float GetShakeValue(CreaturesMove_G& mover) const;
  // The shop's cheat that changes the punch's animation is on.
  virtual bool IsPunchCheatOn() const;

  // The player's saved vitals and the game's difficulty level (0 to 4).
  virtual long GetDifficultyLevel() const;
  // A hit of n on the player's health, as the player takes hits.
  virtual void SetImpact(CreaturesMove_G& mover, long n) const;
  // n hit points off the saved health at once, past the player's own rules:
  // a state that ignores the pad freezes the player's interactions, and so
  // would refuse its own damage.
  virtual void DecreaseHealth(long n) const;
  virtual bool IsPlayerDead() const;
  virtual void DecreaseLife(long n) const;
  // A difficulty event of the kind on the level's manipulator.
  virtual void AddDifficultyEvent(long kind, float value, float duration) const;

  // The shared display's fader: a fade to or from black over the seconds,
  // its state (0: no fade runs), and whether the display exists.
  virtual void StartFade(bool toBlack, float seconds) const;
  virtual unsigned long GetFadeState() const;
  virtual bool HasInGameDatas() const;

  // A cut-scene script plays.
  virtual bool IsPlayingRtc() const;
  // The world has a node "RTC_DEATH" with a "PERSO_POS" below it, and the
  // main player's game a camera manipulator on its first camera.
  virtual bool CanPlayDeathRtc(World_K* world) const;
  // The death cut-scene of that name, of the current level, played at once
  // on "RTC_DEATH", with the sound muted (state 3) and the music zone 0.
  virtual void PlayDeathRtc(const char* name) const;
  // Clears the level agent's fade-in after a cut-scene.
  virtual void ClearFadeAfterRtc() const;
  // A packed file is being read or console lines wait to run.
  virtual bool IsLoading() const;
  // After the death cut-scene: the level's music again and the sound on.
  virtual void EndDeathRtc() const;
  // Puts the camera of the player's game slot back to its start.
  virtual void ResetPlayerCamera(CreaturesMove_G& mover) const;

  // Dialogue: the players of the first game, the level's dialogue groups,
  // the value under 0.95 of which no line is said, the ghost chef.
  virtual long GetNbPlayer() const;
  virtual long GetDialogGroupCount() const;
  virtual DialogGroup_G* GetDialogGroup(long i) const;
  virtual float GetDialogGate() const { return 1.0f; }
  virtual bool IsGhostChefAvailable() const;

  static const CreatureLevelServices_G& Get();
  // Null puts the defaults back.
  static void Install(const CreatureLevelServices_G* services);
};
