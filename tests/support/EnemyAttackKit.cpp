/*
 * Hands the guard fixture's world to the attack doubles and turns their logs into something a test
 * can compare.
 */
#include "tests/support/EnemyAttackKit.h"

bool AttackGameServices_G::Said(const std::string& e) const {
  for (const std::string& s : effects)
    if (s == e) return true;
  return false;
}

std::string AttackObjectServices_G::Take() const {
  std::string s;
  // Entries "drop" and "eaten" give "drop eaten", with no leading blank.
  for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
  log.clear();
  return s;
}

void EnemyAttackFixture::SetUp() {
  // Runs first because the lines below copy from its members and use m.
  GuardFixture::SetUp();
  attack.players = guards.players;
  attack.playerAgent = guards.playerAgent;
  attack.enemy = guards.enemy;
  attack.sight = guards.sight;
  things.volume = objects.volume;
  m->homeNode = NodeOf("S2")->GetNodeHdl();
}

void EnemyAttackFixture::Alarmed(float ahead) {
  m->eventFlags = kAlarmEvent | kNoticedEvent;
  PlaceHero(Ahead(ahead));
  hero->attackGrace = 0.0f;
}
