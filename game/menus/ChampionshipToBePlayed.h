#pragma once
// The schedule of a championship being played: whose turn it is and the
// time each player made in the current round. For now its least form: the
// turn is always the first player's, and the round keeps the time of the
// game just finished as that player's.
class ChampionshipToBePlayed {
 public:
  static constexpr long kMaxPlayers = 4;

  long GetCurrentPlayer() const { return 0; }
  // The finished game's time becomes the current player's round time.
  void UpdateTimesForCurrentRound();

  // Written by the game that ends, read by the update.
  float finishedGameTime = 0.0f;
  float roundTimes[kMaxPlayers] = {0.0f, 0.0f, 0.0f, 0.0f};
};
