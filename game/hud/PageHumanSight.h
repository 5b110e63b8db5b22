#pragma once
// The page of a player's head-up display that warns the hero a human sees
// him. For now the part the player's states refresh: whether it is to be
// drawn, from its sight timers and the hero's sight gauge, and the answer
// it keeps (its items, their animation and drawing are still to come).
#include <cstdint>

class InGamePlayer_G;

class PageHumanSight {
 public:
  explicit PageHumanSight(InGamePlayer_G& owner) : owner_(owner) {}

  // Wanted while its first flash lasts or while the hero is seen; never
  // while the hero is caught in SEENBYHUMAN, and never without its player
  // or in a game of more than one. A page not wanted forgets its timers.
  bool NeedToBeDrawn();
  // Keeps the answer, which decides the page's showing until the next.
  void StoreNeedToBeDrawn() { needToBeDrawn = NeedToBeDrawn() ? 1 : 0; }

  float sightTimer = 0.0f, sightTimer2 = 0.0f;
  uint8_t needToBeDrawn = 0;

 private:
  InGamePlayer_G& owner_;
};
