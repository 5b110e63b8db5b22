#pragma once
// A friendly character: a creature with the friends' mover, whose program of
// AI commands comes from the keyword lines of its node ("WAITFOR 2",
// "GOTONODE GOAL 50", ...), read when its spawn point generates it.
#include "game/characters/EnemyDummyGen.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/Creatures_G.h"

class Friends_G : public Creatures_G {
  ABC_AGENT_CLASS(Creatures_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  Friends_G();
  void Init() override;
  // Also empties the program of commands.
  void Reset() override;
  // Reads the character's settings, then lets its spawn point (the parent
  // node, when that is one) generate it.
  void RegisterWithGame(Game_KHdl& game) override;

  // Pushes the commands of the node's keyword lines, in line order and
  // without reset, then the default command.
  virtual void GetCommandsFromUserdefine();
  // Applies one keyword line: for a friend, one command of its program.
  virtual void InterpretKeywordLine(const char* line);

  // The spawn point that generated the character; null without.
  EnemyDummyGen* GetSpawnPoint() { return spawn_.node.IsNull() ? nullptr : &spawn_; }

  // Splits a keyword line into its keyword and up to four words; a carriage
  // return of the converted text is not part of the last word.
  static void SplitKeywordLine(const char* line, char words[5][kExtWordSize]);
  // A number of a keyword line; a word that is not a plain finite number
  // (letters, trailing garbage, out of range) counts as missing.
  static float ReadKeywordNumber(const char* word, float fallback);

 protected:
  // The mover class of this kind of character.
  virtual const char* MoverClass() const { return "FriendsMove_G"; }
  // The settings read at registration, before the spawn point generates.
  virtual void ReadSettings() {}
  // InterpretKeywordLine for each line of the node's text.
  void ReadKeywordLines();

  EnemyDummyGen spawn_;
};
