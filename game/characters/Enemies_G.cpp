/*
 * Turns the keyword lines of an enemy's node into its settings and its three AI commands. Start
 * puts the defaults in place, then InterPretUserDefine applies the lines one at a time through
 * InterpretKeywordLine, so a later line overrides an earlier one on the same setting.
 * GetCommandsFromUserdefine gives the mover its home node, reads the lines again and lets
 * CheckDefaultCommand push the first program. Movement without the decor is remembered as a bit in
 * the mover, which RestoreDefaultRunningGravity reads back.
 */
#include "game/characters/Enemies_G.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/CreaturesMove_G.h"

ABC_CategoryList Enemies_G::categories;

namespace {

float ReadNumber(const char* word, float fallback) { return Friends_G::ReadKeywordNumber(word, fallback); }

// A whole number, read as the integer part of a number within a range that a
// float still counts exactly in.
float ReadWholeNumber(const char* word, float fallback) {
  // NAN as the fallback tells a missing or bad word apart from every real number. So 4.7 gives 4,
  // -2.9 gives -2, and 20000000 gives the caller's fallback.
  const float value = ReadNumber(word, NAN);
  if (std::isnan(value) || std::fabs(value) > 16777216.0f) return fallback;
  return std::trunc(value);
}

void ReadEject(char w[5][kExtWordSize], EnemyEject_G& jump, const EnemyEject_G& defaults) {
  jump.height = ReadNumber(w[1], defaults.height);
  jump.length = ReadNumber(w[2], defaults.length);
  jump.speed = ReadNumber(w[3], defaults.speed);
}

}  // namespace

BaseObject_K* Enemies_G::NewObject() { return NewObjectOf<Enemies_G>(); }

void Enemies_G::InitClass() { Friends_G::InitClass(); }

Enemies_G::Enemies_G() {
  // The kind bit lets other code recognise an enemy from agentFlags without a cast.
  agentFlags |= kKindEnemy;
  Start();
}

// Start has to come first: many keywords only switch something on or keep the present value, so
// settings from an earlier read would otherwise survive.
void Enemies_G::ReadSettings() {
  Start();
  InterPretUserDefine();
}

// These values repeat the member initialisers in the header and the fallbacks of the ability and
// ejection keywords; change them together. The last hit position and the mover's event bits are
// not reset here.
void Enemies_G::Start() {
  alarm = instaDefeat = false;
  seeDist = 3.0f;
  seeVolume = seeVolumeObject = seeFront = seeGuard = false;
  attackDist = 2.0f;
  nearAttack = bounceAttack = chargeAttack = thiefAttack = throwAttack = false;
  nearAttackValue = bounceAttackValue = 0.5f;
  thiefAttackValue = 0.6f;
  throwValue = 4.0f;
  stickImpact = 1.0f;
  punchImpact = 0.5f;
  bombImpact = 0.0f;
  ballImpact = false;
  stickEject = punchEject = false;
  stickEjectJump = {0.2f, 0.4f, 0.7f};
  punchEjectJump = {0.15f, 0.25f, 0.6f};
  ejectFx[0] = 0;
  impactFx[0] = 0;
  dazedTime = 0.0f;
  dazedImpact = false;
  slideDist = 1.3f;
  height = 0.2f;
  speed = 1.4f;
  runAnimSpeed = walkAnimSpeed = 1.0f;
  runningGravity = 9.81f;
  noTapetteImpact = wrath = noHighDetection = false;
  defaultCommand = attackCommand = respawnCommand = PCom_K();
}

void Enemies_G::InterPretUserDefine() { ReadKeywordLines(); }

void Enemies_G::RestoreDefaultRunningGravity() {
  // An enemy without a mover gets 9.81, as the bit that asks for zero gravity is kept in the
  // mover.
  runningGravity = MoveCache && (MoveCache->eventFlags & kNoDecorEvent) ? 0.0f : 9.81f;
}

// A missing spawn point is reported but does not stop the set-up: the enemy still reads its lines
// and gets its program, only without a home node. The read must precede CheckDefaultCommand, which
// uses the slots it fills.
void Enemies_G::GetCommandsFromUserdefine() {
  if (EnemyDummyGen* spawn = GetSpawnPoint()) {
    if (MoveCache) MoveCache->homeNode = spawn->node;
  } else {
    ConsoleSink_K::PrintErrorString(0, "Enemies_G: dum: Utiliser un générateur d'ennemis");
  }
  InterPretUserDefine();
  CheckDefaultCommand();
}

void Enemies_G::CheckDefaultCommand() {
  if (!MoveCache) return;
  // The respawn command wins and the default is then not pushed; with both slots empty the mover
  // gets nothing. The attack command is never pushed from here.
  if (respawnCommand.type != kNoCommand)
    MoveCache->PCom_AddCommand(true, respawnCommand);
  else if (defaultCommand.type != kNoCommand)
    MoveCache->PCom_AddCommand(true, defaultCommand);
}

// The first word is the keyword, matched without regard to case, and the rest are its arguments.
// Commands are tried first, then the three tables, then the single cases; a match ends the search.
void Enemies_G::InterpretKeywordLine(const char* line) {
  char w[5][kExtWordSize];
  SplitKeywordLine(line, w);
  const char* key = w[0];
  auto is = [key](const char* keyword) { return strcasecmp(key, keyword) == 0; };

  // The command slots: each keyword sets its slot's type and the fields it
  // names, from its words or their defaults.
  auto slot = [](PCom_K& s, int32_t type, float speed, float radius, float size) {
    s.type = type;
    s.speed = speed;
    s.radius = radius;
    s.size = size;
  };
  if (is("DONTMOVE") || is("DONOTHING")) {
    slot(defaultCommand, is("DONTMOVE") ? kDontMove : kDoNothing, 0.0f, 0.2f, 0.0f);
    return;
  }
  if (is("ROUND") || is("LINE") || is("SQUARE")) {
    const int32_t type = is("ROUND") ? kGoRound : (is("LINE") ? kGoLine : kGoSquare);
    // The size comes before the speed on the line: ROUND 3 gives size 3 and speed 1, and ROUND 3 2
    // gives speed 2.
    slot(defaultCommand, type, ReadNumber(w[2], 1.0f), 0.2f, ReadNumber(w[1], 2.0f));
    return;
  }
  if (is("CHASE") || is("THIEF")) {
    const bool chase = is("CHASE");
    attackCommand.type = chase ? kChase : kThief;
    attackCommand.speed = ReadNumber(w[1], 1.0f);
    attackCommand.radius = chase ? 0.1f : 0.2f;
    return;
  }
  if (is("STAY_ATTACK")) {
    slot(attackCommand, kStayAttack, 0.0f, 0.1f, 0.0f);
    return;
  }
  if (is("CHASEONSPLINE")) {
    defaultCommand.type = kChaseOnSpline;
    defaultCommand.SetName(w[1]);
    defaultCommand.size = ReadNumber(w[2], 0.8f);
    // A missing third number sets the sight distance to 1 whatever it was, unlike HIDE below,
    // which keeps the present distances.
    seeDist = ReadNumber(w[3], 1.0f);
    return;
  }
  if (is("HIDE")) {
    slot(defaultCommand, kHide, 0.0f, 0.0f, 0.0f);
    seeDist = ReadNumber(w[1], seeDist);
    attackDist = ReadNumber(w[2], attackDist);
    return;
  }
  if (is("WANDERINGSPLINE") || is("THROWINGGUARD") || is("TAPETTE")) {
    // The enemies that move without the decor run without gravity.
    if (is("WANDERINGSPLINE")) {
      defaultCommand.type = kWanderingSpline;
      defaultCommand.size = ReadNumber(w[1], 1.0f);
      defaultCommand.node = Node_KHdl();
    } else {
      defaultCommand.type = is("TAPETTE") ? kTapette : kThrowingGuard;
    }
    // The bit makes the zero gravity last: without it, RestoreDefaultRunningGravity would put 9.81
    // back. With no mover yet, only the gravity is set.
    if (MoveCache) MoveCache->eventFlags |= kNoDecorEvent;
    runningGravity = 0.0f;
    return;
  }
  if (is("RESPAWNONSPLINE")) {
    // Uses its own slot, so the patrol chosen by another line is kept beside it.
    respawnCommand.type = kRespawnOnSpline;
    respawnCommand.SetName(w[1]);
    respawnCommand.speed = ReadNumber(w[2], 1.0f);
    return;
  }

  struct Flag {
    const char* keyword;
    bool Enemies_G::*flag;
  };
  // Each row can only turn its flag on. Start turns them off again, and NO_WRATH does so for wrath
  // alone.
  static constexpr Flag kFlags[] = {
      {"ALARM", &Enemies_G::alarm},           {"INSTA_DEFEAT", &Enemies_G::instaDefeat},
      {"SEE_FRONT", &Enemies_G::seeFront},    {"SEE_GUARD", &Enemies_G::seeGuard},
      {"CHARGE_ATTACK", &Enemies_G::chargeAttack}, {"BALL_IMPACT", &Enemies_G::ballImpact},
      {"DAZED_IMPACT", &Enemies_G::dazedImpact}, {"NO_TAPETTE_IMPACT", &Enemies_G::noTapetteImpact},
      {"WRATH", &Enemies_G::wrath},           {"NO_HIGH_DETECTION", &Enemies_G::noHighDetection},
  };
  for (const Flag& f : kFlags)
    if (is(f.keyword)) {
      this->*f.flag = true;
      return;
    }

  // A number set by its keyword; a missing or bad number keeps the value.
  struct Value {
    const char* keyword;
    float Enemies_G::*value;
  };
  static constexpr Value kValues[] = {
      {"ATTACK_DIST", &Enemies_G::attackDist},   {"STICK_IMPACT", &Enemies_G::stickImpact},
      {"PUNCH_IMPACT", &Enemies_G::punchImpact}, {"BOMB_IMPACT", &Enemies_G::bombImpact},
      {"SLIDE_DIST", &Enemies_G::slideDist},     {"HEIGHT", &Enemies_G::height},
      {"SPEED", &Enemies_G::speed},              {"RUN_ANIM_SPEED", &Enemies_G::runAnimSpeed},
      {"WALK_ANIM_SPEED", &Enemies_G::walkAnimSpeed},
  };
  for (const Value& v : kValues)
    if (is(v.keyword)) {
      // The present value is the fallback, so reading the same lines twice gives the same result.
      this->*v.value = ReadNumber(w[1], this->*v.value);
      return;
    }

  // An ability with its number; without one it takes the ability's default.
  struct Ability {
    const char* keyword;
    bool Enemies_G::*flag;
    float Enemies_G::*value;
    float fallback;
  };
  static constexpr Ability kAbilities[] = {
      {"NEAR_ATTACK", &Enemies_G::nearAttack, &Enemies_G::nearAttackValue, 0.5f},
      {"BOUNCE_ATTACK", &Enemies_G::bounceAttack, &Enemies_G::bounceAttackValue, 0.5f},
      {"THIEF_ATTACK", &Enemies_G::thiefAttack, &Enemies_G::thiefAttackValue, 0.6f},
      {"THROW", &Enemies_G::throwAttack, &Enemies_G::throwValue, 4.0f},
  };
  for (const Ability& a : kAbilities)
    if (is(a.keyword)) {
      this->*a.flag = true;
      // The fallback is the ability's default, not the present value: NEAR_ATTACK 0.8 followed by
      // a bare NEAR_ATTACK ends at 0.5.
      this->*a.value = ReadNumber(w[1], a.fallback);
      return;
    }

  if (is("SEE_DIST")) {
    seeDist = ReadWholeNumber(w[1], seeDist);
    // A plain distance cancels both volume modes, so the last sight line wins; the two volume
    // keywords do not cancel each other.
    seeVolume = seeVolumeObject = false;
  } else if (is("SEE_VOL")) {
    seeVolume = true;
    seeDist = 1000.0f;
  } else if (is("SEE_VOL_OBJECT")) {
    seeVolumeObject = true;
    seeDist = 1000.0f;
  } else if (is("NO_DECOR")) {
    runningGravity = 0.0f;
  } else if (is("NO_WRATH")) {
    wrath = false;
  } else if (is("NO_STICK_IMPACT")) {
    // -1 keeps a refused blow distinct from an impact of 0, which is the default for bombs.
    stickImpact = -1.0f;
  } else if (is("NO_PUNCH_IMPACT")) {
    punchImpact = -1.0f;
  } else if (is("STICK_EJECT")) {
    stickEject = true;
    ReadEject(w, stickEjectJump, {0.2f, 0.4f, 0.7f});
  } else if (is("PUNCH_EJECT")) {
    punchEject = true;
    ReadEject(w, punchEjectJump, {0.15f, 0.25f, 0.6f});
  } else if (is("EJECT_FX")) {
    // Source row and destination are both kExtWordSize bytes, so the whole row is copied and any
    // earlier name is fully replaced.
    std::memcpy(ejectFx, w[1], kExtWordSize);
  } else if (is("IMPACT_FX")) {
    std::memcpy(impactFx, w[1], kExtWordSize);
  } else if (is("DAZED")) {
    dazedTime = ReadNumber(w[1], 5.0f);
  }
}

// Reached from the hit services. CharactersForCreatures_G::KillEnemy does not pass through here
// but calls HideCreature and Sleep itself, so a change to one leaves the other as it was.
void Enemies_G::KillEnemy() {
  // The spawn point keeps no enemy to bring back yet: asleep, the enemy is
  // out of play until its game wakes it.
  Sleep();
}
