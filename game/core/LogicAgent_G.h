#pragma once
// The logic agent of a running game, one a game: it reacts when its game is
// activated, deactivated or reset, owns the game's menu manager, pauses and
// unpauses the game. Its subclasses run a playable level (GameLogicAgent_G)
// or the front end (MenuLogicAgent_G); GetGameType tells them apart.
#include <cstdint>
#include <initializer_list>

#include "engine/agents/Agent_K.h"
#include "game/core/MenuLink_G.h"

class HudLink_G;
class ScriptManager_G;

// 1 from power-on until the first level or menu start.
extern uint8_t consoleBoot;
// The menu the next menu start opens.
extern MENU_TYPE mainMenuActivation;

class LogicAgent_G : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  // The level flow's messages.
  enum : int {
    MSG_START_MENU = 115,
    MSG_TO_LEVEL = 120,
    MSG_CHANGE_LEVEL = 121,
    MSG_TO_MENU = 122,
    MSG_REALLY_START_MENU = 125,
    MSG_RELEASE_FADER = 174
  };
  // Agent flags: a game logic agent may pause its game; the menu's.
  static constexpr uint32_t kGameLogicFlag = 0x20;
  static constexpr uint32_t kMenuLogicFlag = 0x40;

  static BaseObject_K* NewObject();
  static void InitClass();

  LogicAgent_G();
  ~LogicAgent_G() override;

  void Init() override;
  bool MarkHandles() override;

  virtual void SetGame(const Game_KHdl& game);
  // 0 the base, 1 a playable level, 2 the front end.
  virtual long GetGameType() const { return 0; }
  virtual long PauseGame(long player, MENU_TYPE menuType, MenuParams* params);
  virtual long StopPauseGame() { return 1; }
  virtual void LogicAgentRemoved() {}
  virtual void HideIngameDatas(bool) {}

  virtual long ActivateGame(behavior_state_type code, ABC_Behavior* rec);
  long BlockedFaderBhv(behavior_state_type code, ABC_Behavior* rec);

  const Game_KHdl& GetLogicGame() const { return logicGame_; }
  MenuLink_G* GetMenuManager() const;
  long GetPausingPlayer() const { return pausingPlayer_; }
  bool IsGameActive() const { return gameActive_ != 0; }

 protected:
  // The frame of every behaviour here: started at once, never finished, one
  // step that waits for one of the messages and runs the action on the frame
  // it arrives, staying where it is. A public behaviour joins the default
  // category; the others are activated by name only.
  template <class Action>
  long MessageBehavior(BehaviorRef self, behavior_state_type code, ABC_Behavior* rec, bool isPublic,
                       std::initializer_list<int> msgs, Action&& action) {
    auto body = [&](long c) -> long {
      switch (c) {
        case BS_CAN_START:
        case BS_IS_FINISHED: return 2;
        case BS_STEP_WAIT:
          for (int m : msgs)
            if (Message(m)) return 1;
          return 0;
        case BS_STEP_DO: action(); return 1;
        default: return kBehaviorUnhandled;
      }
    };
    if (isPublic) return BehaviorFrame(self, code, rec, {}, nullptr, 0, body);
    long answer = 0;
    if (AnswerQuery(self, code, rec, answer)) return answer;
    if (!rec) return kBehaviorUnhandled;
    if (code == BS_INIT_LOCALS || code == BS_DECLARE) return 1;
    if (code == BS_IS_FINISHED && rec->step == -1) return 1;
    long c = code;
    if (c == BS_STEP_WAIT || c == BS_STEP_DO) c += 2L * rec->step;
    return body(c);
  }

  static ScriptManager_G* Sm();
  static HudLink_G* Hud();
  // Sets the zone music of the current level.
  static void SetLevelMusic();
  // The level's bloom, or the default one, into the system's bloom material.
  static void ApplyBloom();
  // The loading screen's material libraries go, and the loading screen.
  static void EndLoadingScreen();

  Game_KHdl logicGame_;
  int32_t pausingPlayer_ = -1;
  BaseObject_KHdl menuManager_;
  uint8_t gameActive_ = 0;
};
