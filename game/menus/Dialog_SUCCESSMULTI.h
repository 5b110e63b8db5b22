#pragma once
// The multiplayer result screen. For now its least form: it shows nothing,
// and keeps what it asks the ended mission: each player's place and, when
// the mission times its players, their times.
class MissionTemplate_G;

class Dialog_SUCCESSMULTI {
 public:
  static constexpr long kMaxPlayers = 4;

  // Asks the ended mission for its ranking.
  void ReadResults(MissionTemplate_G& mission);

  long places[kMaxPlayers] = {-1, -1, -1, -1};
  bool hasTimes = false;
  float times[kMaxPlayers] = {0.0f, 0.0f, 0.0f, 0.0f};
};
