#include "engine/program/GameManager_K.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/World_K.h"

void GameManager_K::Update(float dt) {
  if (paused) return;
  if (gData.MaterialMgr) gData.MaterialMgr->Update(dt);
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr()) g->Update(dt);
}

bool GameManager_K::MarkHandles() {
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr()) g->MarkHandles();
  return true;
}

Game_K* GameManager_K::GetGame(long id) const { return id >= 0 && id < games_.GetSize() ? games_[id].GetPtr() : nullptr; }

long GameManager_K::GetGameId(const Game_KHdl& game) const {
  if (game.IsNull()) return -1;
  for (long i = 0; i < games_.GetSize(); ++i)
    if (games_[i] == game) return i;
  return -1;
}

long GameManager_K::GetGameIdByWorld(const World_KHdl& world) const {
  if (world.IsNull()) return -1;
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr())
      if (g->GetWorld() == world) return i;
  return -1;
}

long GameManager_K::GetGameFromViewPort(long vp) const {
  for (long i = 0; i < games_.GetSize(); ++i) {
    Game_K* g = games_[i].GetPtr();
    if (!g) continue;
    for (long s = 0; s < g->GetPlayerCount(); ++s)
      if (CameraAgent_K* c = g->GetCamera(s).GetPtr())
        if (c->GetViewport() == vp) return i;
  }
  return -1;
}

bool GameManager_K::IsGamePlayer(const World_KHdl& world, long playerId, long& id) const {
  if (world.IsNull()) return false;
  const long g = GetGameIdByWorld(world);
  if (g < 0 || GetGame(g)->GetPlayerCount() < playerId) return false;
  id = g;
  return true;
}

bool GameManager_K::AddGame(const World_KHdl& world, const char* name, long nbPlayers, bool mono, Name_K cameraClass) {
  World_K* w = world.GetPtr();
  if (!w || !gData.ClassMgr) return false;
  if (GetGameIdByWorld(world) >= 0) return true;
  const Game_KHdl game(gData.ClassMgr->NewObject(Name_K("Game_K"), w->GetName()));
  Game_K* g = game.GetPtr();
  if (!g) {
    Console_K::PrintErrorString(0, "GameManager_K: no game can be made for the world %s", name);
    return false;
  }
  games_.Add(game);
  g->SetGameWorld(world, name);
  if (!g->SetGamePlayerNb(nbPlayers, mono, cameraClass)) {
    // A game without its cameras cannot be shown: it is dropped at once.
    Console_K::PrintErrorString(0, "GameManager_K: the game of the world %s is not set up", name);
    games_.Remove(games_.GetSize() - 1);
    return false;
  }
  if (gData.ScriptMgr) gData.ScriptMgr->GameSet(game);
  g->InitAgent(w->GetRoot().GetPtr(), true, false);
  if (gData.ScriptMgr) gData.ScriptMgr->GameAgentSet(game);
  return true;
}

bool GameManager_K::ActivateGame(long id, long nbVp) {
  Game_K* game = GetGame(id);
  if (!game) return false;
  long used = 0;
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr())
      if (g->IsActive()) used += g->GetNbVp();
  long free = kViewports - used;
  if (game->IsActive()) {
    free += game->GetNbVp();
    used -= game->GetNbVp();
  }
  if (nbVp == -1) nbVp = game->GetNbVp();
  if (nbVp < 1 || nbVp > free) {
    Console_K::PrintErrorString(0, "GameManager_K: %ld viewports asked for game %s, %ld free", nbVp,
                                game->GetGameName(), free);
    return false;
  }
  Renderer_K* rdr = gData.MainRdr;
  if (rdr) {
    rdr->InitViewport(static_cast<unsigned long>(nbVp + kViewports - free));
    for (long v = used; v < used + nbVp; ++v)
      if (Viewport_K* vp = rdr->GetViewport(v)) vp->SetWorld(game->GetWorld());
    rdr->frameFlags |= 0x2;
  }
  game->Activate(kViewports - free, nbVp);
  return true;
}

void GameManager_K::DeactivateGame(long id) {
  Game_K* game = GetGame(id);
  if (!game) return;
  game->Deactivate();
  if (Renderer_K* rdr = gData.MainRdr) {
    rdr->InitViewport(1);
    rdr->viewports[0].SetWorld(BaseObject_KHdl());
  }
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr())
      if (g->IsActive()) ActivateGame(i, -1);
}

// Console commands. Player ids are 1-based on the line, viewports 0-based.

namespace {

Console_K& Cons() { return *gData.Cons; }

// Integer words are the numeric value truncated toward zero.
long IntParam(int i) { return static_cast<long>(Cons().GetParamFloat(i)); }

bool Refuse(const char* why) {
  Console_K::PrintErrorString(0, "%s: %s", Cons().GetParamStr(0), why);
  return false;
}

World_KHdl FindWorld(int word) {
  if (!gData.ClassMgr) return World_KHdl();
  return World_KHdl(gData.ClassMgr->GetObjectByName(Name_K(Cons().GetParamStr(word)), Name_K("WORLD_K")));
}

bool SetGameCommon(bool mono) {
  Console_K& c = Cons();
  if (c.GetNbParam() < 3) return Refuse("needs WorldName NbPlayers [AgentCameraClassName]");
  if (!c.IsParamFloat(2)) return Refuse("NbPlayers must be a number");
  const World_KHdl world = FindWorld(1);
  if (world.IsNull()) return Refuse("no world of that name is loaded");
  const long players = IntParam(2);
  if (players < 1 || players > Game_K::kMaxPlayers) return Refuse("NbPlayers must be 1 to 4");
  const Name_K cameraClass(c.GetNbParam() == 4 ? c.GetParamStr(3) : "CameraAgent_K");
  if (!gData.GameMgr || !gData.GameMgr->AddGame(world, c.GetParamStr(1), players, mono, cameraClass))
    return Refuse("the game could not be set up");
  const Game_K* game = gData.GameMgr->GetGame(gData.GameMgr->GetGameIdByWorld(world));
  Node_K* root = world.GetPtr()->GetRoot().GetPtr();
  long nodes = 0;
  if (root) root->GetSonsCount(nodes, false);
  const Node_K* camera = game->GetCameraNode(0).GetPtr();
  c.MessageBold("%s: game %s on world %d of %ld nodes, %ld player slots on %ld viewports, camera %s%s", c.GetParamStr(0),
                game->GetGameName(), root ? root->GetWorldId() : -1, nodes, game->GetPlayerCount(),
                game->GetNbVp(), c.GetParamStr(1), camera ? "_CAMERA_VP_0" : " (none)");
  return true;
}

bool SetGame() { return SetGameCommon(false); }
bool SetMonoGame() { return SetGameCommon(true); }

bool ActivateGame() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 2) return Refuse("needs WorldName");
  const World_KHdl world = FindWorld(1);
  if (world.IsNull()) return Refuse("no world of that name is loaded");
  const long id = gData.GameMgr ? gData.GameMgr->GetGameIdByWorld(world) : -1;
  if (id < 0) return Refuse("the world has no game");
  if (!gData.GameMgr->ActivateGame(id, -1)) return false;
  const Game_K* game = gData.GameMgr->GetGame(id);
  c.MessageBold("%s: game %s shown on viewports %ld to %ld", c.GetParamStr(0), game->GetGameName(), game->GetFirstVp(),
                game->GetFirstVp() + game->GetNbVp() - 1);
  return true;
}

bool AddPlayer() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 4) return Refuse("needs WorldName PlayerId PlayerName [TeamId]");
  if (!c.IsParamFloat(2)) return Refuse("PlayerId must be a number");
  const World_KHdl world = FindWorld(1);
  if (world.IsNull()) return Refuse("no world of that name is loaded");
  const long playerId = IntParam(2);
  long id = -1;
  if (playerId < 1 || playerId > Game_K::kMaxPlayers || !gData.GameMgr ||
      !gData.GameMgr->IsGamePlayer(world, playerId, id))
    return Refuse("PlayerId must name a player slot of the world's game");
  long team = 0;
  if (c.GetNbParam() == 5) {
    if (!c.IsParamFloat(4)) return Refuse("TeamId must be a number");
    team = IntParam(4);
  }
  if (!gData.GameMgr->GetGame(id)->AddGamePlayer(playerId, Name_K(c.GetParamStr(3)), team))
    return Refuse("the slot is taken or no object of that name is in the object libraries");
  Vec3f at(0, 0, 0);
  const Game_K* game = gData.GameMgr->GetGame(id);
  game->GetPlayerPos(at, playerId - 1);
  c.MessageBold("%s: player %ld (%s) of game %s stands at (%.2f, %.2f, %.2f)", c.GetParamStr(0), playerId,
                c.GetParamStr(3), game->GetGameName(), at.x, at.y, at.z);
  return true;
}

}  // namespace

void RegisterGameMgrCommand() {
  Game_K::RegisterGameCommand();
  Console_K& c = Cons();
  c.AddCommand("SetGame", SetGame, " WorldName NbPlayers [AgentCameraClassName=CameraGame]");
  c.AddCommand("ActivateGame", ActivateGame, " WorldName");
  c.AddCommand("SetMonoGame", SetMonoGame, " WorldName NbPlayers [AgentCameraClassName=CameraGame]");
  c.AddCommand("AddGamePlayer", AddPlayer, " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS) PlayerName [TeamId=0]");
}
