/*
 * Keeps the list of games, at most one for a world, and shares the renderer's viewports out among
 * the active ones. AddGame makes a game with its player slots, ActivateGame and DeactivateGame
 * pack the shown games from viewport 0 upward, and RemoveGame takes a game and its world down
 * together. The second half holds the console handlers, which check their words, turn world names
 * and 1-based ids into list positions and slots, and call the manager through gData.GameMgr.
 * SetGame or SetMonoGame must have made a game before the commands that name its world can find
 * it.
 */
#include "engine/program/GameManager_K.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/GCParticlesManager_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/CameraOccluder_K.h"
#include "engine/scene/CameraStream_K.h"
#include "engine/scene/CameraUser_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"
#include "engine/program/GlobalConsole_K.h"

namespace {

using global_console_k::Cons;

// Made quietly: the camera manipulators arrive with the camera engine, and
// until then every start-up would report twelve missing classes.
BaseObject_KHdl NewIfCreatable(const char* className) {
  // Both the class index and its factory are tested before NewObject is called, since a class can
  // be listed without a factory. In either case, or without a class manager, the caller gets a
  // null handle.
  ClassManager_K* cm = gData.ClassMgr;
  if (!cm) return BaseObject_KHdl();
  const long i = cm->GetClassIndex(Name_K(className));
  if (i < 0 || !cm->GetClassDesc(i).factory) return BaseObject_KHdl();
  return cm->NewObject(Name_K(className));
}

// Gives null both for a handle that resolves to nothing and for an object of another class, so
// callers need a single test.
template <class T>
T* As(const BaseObject_KHdl& h) {
  return dynamic_cast<T*>(ResolveHandle_K(h));
}

void MarkOne(const BaseObject_KHdl& h) {
  if (BaseObject_K* o = ResolveHandle_K(h)) o->MarkHandles();
}

}  // namespace

GameManager_K::GameManager_K() {
  // The stage function captures nothing and looks the manager up when it runs, so it does no work
  // while gData.GameMgr is null.
  HandleManager_K::SetStage(HandleManager_K::kMarkGames, [] {
    if (gData.GameMgr) gData.GameMgr->MarkHandles();
  });
  for (long i = 0; i < kViewports; ++i) {
    cameraOccluders_[i] = NewIfCreatable("CameraOccluder_K");
    if (auto* o = As<CameraOccluder_K>(cameraOccluders_[i])) {
      o->SetViewport(i);
      o->Activate();
    }
    cameraStreams_[i] = NewIfCreatable("CameraStream_K");
    if (auto* s = As<CameraStream_K>(cameraStreams_[i])) {
      s->SetViewport(i);
      s->Activate();
    }
    // A camera user is left inactive here, unlike the occluder and the stream; SwitchCameraUser
    // activates it when its viewport goes over to the user camera. Its input index equals its
    // viewport number.
    cameraUsers_[i] = NewIfCreatable("CameraUser_K");
    if (auto* u = As<CameraUser_K>(cameraUsers_[i])) {
      u->SetViewport(i);
      u->SetInputIndex(i);
    }
  }
}

void GameManager_K::Update(float dt) {
  // A pause holds the materials still as well as the games, because both are updated after this
  // test.
  if (paused) return;
  if (gData.MaterialMgr) gData.MaterialMgr->Update(dt);
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr()) g->Update(dt);
}

bool GameManager_K::MarkHandles() {
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr()) g->MarkHandles();
  // The camera manipulators are held by this manager and not by a game, so the loop over the games
  // does not reach them.
  for (long i = 0; i < kViewports; ++i) {
    MarkOne(cameraUsers_[i]);
    MarkOne(cameraOccluders_[i]);
    MarkOne(cameraStreams_[i]);
  }
  return true;
}

// An id is a position in games_, so it must not be kept across a change of the list. Null comes
// back for an id out of range, such as the -1 of a failed search, and for an entry that no longer
// resolves.
Game_K* GameManager_K::GetGame(long id) const { return id >= 0 && id < games_.GetSize() ? games_[id].GetPtr() : nullptr; }

long GameManager_K::GetGameId(const Game_KHdl& game) const {
  if (game.IsNull()) return -1;
  for (long i = 0; i < games_.GetSize(); ++i)
    if (games_[i] == game) return i;
  return -1;
}

long GameManager_K::GetGameIdByWorld(const World_KHdl& world) const {
  // Without this test a null handle could match a game that has no world.
  if (world.IsNull()) return -1;
  for (long i = 0; i < games_.GetSize(); ++i)
    if (Game_K* g = games_[i].GetPtr())
      if (g->GetWorld() == world) return i;
  return -1;
}

// The search goes by the viewport of each player slot's camera, not by the range the game was
// activated on, and it does not ask whether the game is active.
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
  // playerId counts from 1, so a game with 2 slots accepts 1 and 2. The lower bound is left to the
  // caller, and id is written only on success.
  if (g < 0 || GetGame(g)->GetPlayerCount() < playerId) return false;
  id = g;
  return true;
}

bool GameManager_K::AddGame(const World_KHdl& world, const char* name, long nbPlayers, bool mono, Name_K cameraClass) {
  World_K* w = world.GetPtr();
  if (!w || !gData.ClassMgr) return false;
  // A world that already has a game counts as success: the existing game stays as it is and the
  // player count, mono and camera class of this call are ignored.
  if (GetGameIdByWorld(world) >= 0) return true;
  const Game_KHdl game(gData.ClassMgr->NewObject(Name_K("Game_K"), w->GetName()));
  Game_K* g = game.GetPtr();
  if (!g) {
    Console_K::PrintErrorString(0, "GameManager_K: no game can be made for the world %s", name);
    return false;
  }
  // From here on the game is in the list, so a failure in its setup has to take it out again, as
  // the branch below does with the last entry.
  games_.Add(game);
  g->SetGameWorld(world, name);
  if (!g->SetGamePlayerNb(nbPlayers, mono, cameraClass)) {
    // A game without its cameras cannot be shown: it is dropped at once.
    Console_K::PrintErrorString(0, "GameManager_K: the game of the world %s is not set up", name);
    games_.Remove(games_.GetSize() - 1);
    return false;
  }
  // The script manager is told twice: GameSet comes before InitAgent has gone through the world's
  // root, GameAgentSet after it. Keep this order if steps are added.
  if (gData.ScriptMgr) gData.ScriptMgr->GameSet(game);
  g->InitAgent(w->GetRoot().GetPtr(), true, false);
  if (gData.ScriptMgr) gData.ScriptMgr->GameAgentSet(game);
  return true;
}

// Adds up the viewports of the active games, leaving out except, so that a game about to be shown
// again does not count its own viewports as taken. A null except leaves out none.
long GameManager_K::UsedViewports(const Game_K* except) const {
  long used = 0;
  for (long i = 0; i < games_.GetSize(); ++i)
    if (const Game_K* g = games_[i].GetPtr())
      if (g != except && g->IsActive()) used += g->GetNbVp();
  return used;
}

// Gives the game's world to each viewport of its range, then activates the game on that range.
// Without a renderer the game is still activated, so the bookkeeping of viewports goes on.
void GameManager_K::Place(Game_K* game, long firstVp, long nbVp) {
  if (Renderer_K* rdr = gData.MainRdr) {
    for (long v = firstVp; v < firstVp + nbVp; ++v)
      if (Viewport_K* vp = rdr->GetViewport(v)) vp->SetWorld(game->GetWorld());
    rdr->EnableEffectFlag(Renderer_K::kImageMode);
  }
  game->Activate(firstVp, nbVp);
}

void GameManager_K::SetRendererViewports(long count) {
  if (Renderer_K* rdr = gData.MainRdr) rdr->InitViewport(static_cast<unsigned long>(count));
}

bool GameManager_K::ActivateGame(long id, long nbVp) {
  Game_K* game = GetGame(id);
  if (!game) return false;
  // The game's own viewports count as free. With four viewports, a game shown on 2 beside another
  // on 1 has 3 to choose from and can grow from 2 to 3.
  const long free = kViewports - UsedViewports(game);
  if (nbVp == -1) nbVp = game->GetNbVp();
  if (nbVp < 1 || nbVp > free) {
    Console_K::PrintErrorString(0, "GameManager_K: %ld viewports asked for game %s, %ld free", nbVp,
                                game->GetGameName(), free);
    return false;
  }
  // The other active games hold the viewports from 0 on, in list order, so
  // that the viewports after them are really free; a game shown again on a
  // new count may have left a gap before them.
  long next = 0;
  for (long i = 0; i < games_.GetSize(); ++i) {
    Game_K* g = games_[i].GetPtr();
    if (!g || g == game || !g->IsActive()) continue;
    // A game already in its right place is not activated again. If the others hold 2 and 1
    // viewports, next ends at 3 and the requested game starts there.
    if (g->GetFirstVp() != next) Place(g, next, g->GetNbVp());
    next += g->GetNbVp();
  }
  // The renderer's count is raised before Place, which asks the renderer for each viewport of the
  // new range.
  SetRendererViewports(next + nbVp);
  Place(game, next, nbVp);
  return true;
}

void GameManager_K::DeactivateGame(long id) {
  Game_K* game = GetGame(id);
  if (!game) return;
  // Deactivated before the loop below, the game fails the IsActive test there and its viewports go
  // to the games after it. With games on viewports 0 to 1, 2 and 3, hiding the first moves the
  // others to 0 and 1.
  game->Deactivate();
  // With no other active game the loop below does nothing, and the renderer is left with one
  // viewport that shows no world.
  SetRendererViewports(1);
  if (Renderer_K* rdr = gData.MainRdr) rdr->viewports[0].SetWorld(BaseObject_KHdl());
  // The games still shown close up from viewport 0 in list order, each after
  // the ones before it, so that no two share a viewport.
  long next = 0;
  for (long i = 0; i < games_.GetSize(); ++i) {
    Game_K* g = games_[i].GetPtr();
    if (!g || !g->IsActive()) continue;
    SetRendererViewports(next + g->GetNbVp());
    Place(g, next, g->GetNbVp());
    next += g->GetNbVp();
  }
}

void GameManager_K::ResetGame(long id) {
  if (Game_K* g = GetGame(id)) g->Reset();
}

bool GameManager_K::RemoveGame(long id, bool removeResources) {
  Game_K* game = GetGame(id);
  if (!game) return false;
  // The renderer must finish its frame before its data is cleaned, since that frame may still be
  // using it. All of this comes before the game and its world are touched.
  if (Renderer_K* rdr = gData.MainRdr) {
    rdr->WaitEndFrame();
    rdr->CleanAllDatas();
  }
  if (gData.ParticlesMgr) gData.ParticlesMgr->Minimize();
  if (gData.GCParticlesMgr) gData.GCParticlesMgr->Minimize();
  if (gData.SoundMgr) gData.SoundMgr->Clean();
  // The handle is copied because the list entry goes away further down, while the script manager
  // needs to know which game is leaving.
  const Game_KHdl handle = games_[id];
  game->Deactivate();
  if (gData.ScriptMgr) gData.ScriptMgr->RemoveGame(handle);
  for (long i = 0; i < game->GetPlayerCount(); ++i) game->RemoveGamePlayer(i, false);
  // The world is read from the game while it is still in the list; after games_.Remove the game
  // pointer is not used again. The world goes last, once its players and its game are gone, and
  // GameRemoved reports the finished removal.
  const World_KHdl world = game->GetWorld();
  games_.Remove(id);
  if (gData.WorldMgr) gData.WorldMgr->RemoveWorld(world, removeResources);
  if (gData.ScriptMgr) gData.ScriptMgr->GameRemoved();
  return true;
}

bool GameManager_K::RemoveGame(const World_KHdl& world, bool removeResources) {
  // A world without a game gives the id -1, which the other overload refuses with false.
  return RemoveGame(GetGameIdByWorld(world), removeResources);
}

bool GameManager_K::SetRtc(long gameId, long count) {
  Game_K* g = GetGame(gameId);
  return g && g->SetRtcNb(count);
}

bool GameManager_K::SetRtc(long gameId, long slot, const Rtc_KHdl& rtc, Name_K className) {
  Game_K* g = GetGame(gameId);
  return g && g->SetRtc(slot, rtc, className);
}

bool GameManager_K::StartRtc(long gameId, long slot, long vpOffset) {
  Game_K* g = GetGame(gameId);
  return g && g->StartRtc(slot, vpOffset);
}

bool GameManager_K::ShutRtc(long gameId, long slot) {
  Game_K* g = GetGame(gameId);
  return g && g->ShutRtc(slot);
}

void GameManager_K::DebugDisplay(Viewport_K* viewport) {
  Renderer_K* rdr = gData.MainRdr;
  if (!rdr || !(gData.ProgramFlags & PF_DEBUG_GAME_DISPLAY)) return;
  const Color white(1.0f, 1.0f, 1.0f, 1.0f);
  long lines[kViewports] = {};
  for (long i = 0; i < games_.GetSize(); ++i) {
    const Game_K* g = games_[i].GetPtr();
    if (!g || !g->IsActive()) continue;
    for (long s = 0; s < g->GetPlayerCount(); ++s) {
      const Agent_K* p = g->GetPlayer(s).GetPtr();
      if (!p) continue;
      const auto* lod = dynamic_cast<const LodAgent_K*>(p);
      long vp = lod ? lod->GetViewportId() : -1;
      // A player that is no LodAgent_K, or whose viewport is out of range, is listed on viewport
      // 0. This also keeps vp within the bounds of lines and of the renderer's viewports.
      if (vp < 0 || vp >= kViewports) vp = 0;
      // A null viewport means that the players of every viewport are drawn.
      if (viewport && viewport != rdr->GetViewport(vp)) continue;
      const Node_K* node = p->GetNode().GetPtr();
      const Vec3f at = node ? node->GetWorldTranslation() : Vec3f(0, 0, 0);
      const Node_K* cameraNode = Node_KHdl(rdr->viewports[vp].GetCamera()).GetPtr();
      const auto* camera = cameraNode ? dynamic_cast<const Camera_K*>(cameraNode->GetObject()) : nullptr;
      char text[96];
      // Each viewport's lines run down from its own corner of the frame.
      const float x = 16.0f + 320.0f * static_cast<float>(vp % 2);
      const float y0 = 16.0f + 240.0f * static_cast<float>(vp / 2);
      std::snprintf(text, sizeof text, "(%.02f,%.02f,%.02f)", at.x, at.y, at.z);
      rdr->DrawString(Vec2f(x, y0 + 10.0f * static_cast<float>(lines[vp]++)), text, white, 0.1f, 1.0f);
      std::snprintf(text, sizeof text, "Cam (N=%.02f,F=%.02f)", camera ? camera->GetNearClip() : 0.0f,
                    camera ? camera->GetFarClip() : 0.0f);
      rdr->DrawString(Vec2f(x, y0 + 10.0f * static_cast<float>(lines[vp]++)), text, white, 0.1f, 1.0f);
    }
  }
}

// Console commands. Player and cut-scene ids are 1-based on the line,
// viewports 0-based. Every refused line says why and changes nothing.

namespace {

GameManager_K* Mgr() { return gData.GameMgr; }

// Integer words are the numeric value truncated toward zero; values beyond
// any count the commands take are held at a billion.
long IntParam(int i) {
  const float v = Cons().GetParamFloat(i);
  // The negated comparisons send a NaN to the lower limit, and the limits keep the cast within the
  // range of long. Inside them 2.9 becomes 2 and -0.5 becomes 0.
  if (!(v > -1e9f)) return -1000000000L;
  if (!(v < 1e9f)) return 1000000000L;
  return static_cast<long>(v);
}

// Returns false so that a handler can report and leave in one statement.
bool Refuse(const char* why) {
  Console_K::PrintErrorString(0, "%s: %s", Cons().GetParamStr(0), why);
  return false;
}

World_KHdl FindWorld(int word) {
  if (!gData.ClassMgr) return World_KHdl();
  // The class name is part of the search, so an object of another class with the same name is not
  // taken for a world.
  return World_KHdl(gData.ClassMgr->GetObjectByName(Name_K(Cons().GetParamStr(word)), Name_K("WORLD_K")));
}

// The game of the world named by word 1; refuses (false) with a message when
// there is none.
bool FindGame(long& id) {
  const World_KHdl world = FindWorld(1);
  if (world.IsNull()) return Refuse("no world of that name is loaded");
  // A missing manager ends as the id -1 and is refused. Once FindGame has returned true, handlers
  // can therefore use Mgr() and GetGame(id) without testing them again.
  id = Mgr() ? Mgr()->GetGameIdByWorld(world) : -1;
  if (id < 0) return Refuse("the world has no game");
  return true;
}

// Word i as a number of at least low; refuses otherwise.
bool NumberParam(int i, long low, const char* what, long& out) {
  char why[96];
  if (!Cons().IsParamFloat(i)) {
    std::snprintf(why, sizeof why, "%s must be a number", what);
    return Refuse(why);
  }
  // The fraction is dropped before the comparison, so 0.5 counts as 0 and fails a low of 1. When
  // that happens out has already been overwritten.
  out = IntParam(i);
  if (out < low) {
    std::snprintf(why, sizeof why, "%s must be %ld or more", what, low);
    return Refuse(why);
  }
  return true;
}

// Without a renderer the count is 0, which makes every viewport number fail the callers' range
// tests.
long RendererViewports() { return gData.MainRdr ? gData.MainRdr->nbViewports : 0; }

bool SetGameCommon(bool mono) {
  Console_K& c = Cons();
  if (c.GetNbParam() < 3) return Refuse("needs WorldName NbPlayers [AgentCameraClassName]");
  if (!c.IsParamFloat(2)) return Refuse("NbPlayers must be a number");
  const World_KHdl world = FindWorld(1);
  if (world.IsNull()) return Refuse("no world of that name is loaded");
  // Tested before AddGame, so that no game is made for a world whose nodes cannot be walked as
  // trees.
  if (world.GetPtr()->IsRefused()) return Refuse("the world was refused at loading (its nodes do not form trees)");
  const long players = IntParam(2);
  if (players < 1 || players > Game_K::kMaxPlayers) return Refuse("NbPlayers must be 1 to 4");
  const Name_K cameraClass(c.GetNbParam() == 4 ? c.GetParamStr(3) : "CameraAgent_K");
  // AddGame also succeeds for a world that already has a game. A repeated line then reports the
  // first game with its own slot count, not the numbers on this line.
  if (!Mgr() || !Mgr()->AddGame(world, c.GetParamStr(1), players, mono, cameraClass))
    return Refuse("the game could not be set up");
  const Game_K* game = Mgr()->GetGame(Mgr()->GetGameIdByWorld(world));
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

// Shows the game of word 1 on nbVp viewports (-1: its own count).
bool ShowGame(long nbVp) {
  Console_K& c = Cons();
  long id = -1;
  if (!FindGame(id)) return false;
  // ActivateGame reports the viewport counts itself when it refuses, so no second message is given
  // here.
  if (!Mgr()->ActivateGame(id, nbVp)) return false;
  const Game_K* game = Mgr()->GetGame(id);
  // The last viewport is the first plus the count less one: a game on 2 viewports from 1 is
  // reported as shown on 1 to 2.
  c.MessageBold("%s: game %s shown on viewports %ld to %ld", c.GetParamStr(0), game->GetGameName(), game->GetFirstVp(),
                game->GetFirstVp() + game->GetNbVp() - 1);
  return true;
}

bool ActivateGame() {
  if (Cons().GetNbParam() != 2) return Refuse("needs WorldName");
  return ShowGame(-1);
}

bool DeactivateGame() {
  if (Cons().GetNbParam() != 2) return Refuse("needs WorldName");
  long id = -1;
  if (!FindGame(id)) return false;
  Mgr()->DeactivateGame(id);
  return true;
}

bool RemoveGame() {
  if (Cons().GetNbParam() != 2) return Refuse("needs WorldName");
  long id = -1;
  if (!FindGame(id)) return false;
  // From the console the world's resources are always removed along with the game.
  return Mgr()->RemoveGame(id, true);
}

bool SwitchGameToMono() {
  if (Cons().GetNbParam() != 2) return Refuse("needs WorldName");
  return ShowGame(1);
}

bool SwitchGameToMulti() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 3) return Refuse("needs WorldName NbVp");
  long nbVp = 0;
  if (!NumberParam(2, 1, "NbVp", nbVp)) return false;
  return ShowGame(nbVp);
}

bool AddPlayer() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 4) return Refuse("needs WorldName PlayerId PlayerName [TeamId]");
  if (!c.IsParamFloat(2)) return Refuse("PlayerId must be a number");
  const World_KHdl world = FindWorld(1);
  if (world.IsNull()) return Refuse("no world of that name is loaded");
  const long playerId = IntParam(2);
  long id = -1;
  // The id must be at least 1 before IsGamePlayer is asked, because that method tests just the
  // upper bound. On success it also fills in id.
  if (playerId < 1 || playerId > Game_K::kMaxPlayers || !Mgr() || !Mgr()->IsGamePlayer(world, playerId, id))
    return Refuse("PlayerId must name a player slot of the world's game");
  long team = 0;
  // The count includes the command word, so 5 means that the optional TeamId is there; otherwise
  // the team stays 0.
  if (c.GetNbParam() == 5) {
    if (!c.IsParamFloat(4)) return Refuse("TeamId must be a number");
    team = IntParam(4);
  }
  if (!Mgr()->GetGame(id)->AddGamePlayer(playerId, Name_K(c.GetParamStr(3)), team))
    return Refuse("the slot is taken or no object of that name is in the object libraries");
  Vec3f at(0, 0, 0);
  const Game_K* game = Mgr()->GetGame(id);
  // The position is for the message alone. AddGamePlayer takes the 1-based id, while this call
  // takes the slot, which is one less.
  game->GetPlayerPos(at, playerId - 1);
  c.MessageBold("%s: player %ld (%s) of game %s stands at (%.2f, %.2f, %.2f)", c.GetParamStr(0), playerId,
                c.GetParamStr(3), game->GetGameName(), at.x, at.y, at.z);
  return true;
}

// The game of word 1 and the player slot of word 2, for the three player
// commands of exactly three words.
bool FindPlayerSlot(Game_K*& game, long& slot) {
  if (Cons().GetNbParam() != 3) return Refuse("needs WorldName PlayerId");
  long id = -1;
  if (!FindGame(id)) return false;
  long playerId = 0;
  if (!NumberParam(2, 1, "PlayerId", playerId)) return false;
  game = Mgr()->GetGame(id);
  // The upper bound is this game's own slot count. In a game of 2 slots PlayerId 2 passes and
  // becomes slot 1, while 3 is refused.
  if (playerId > game->GetPlayerCount()) return Refuse("PlayerId must name a player slot of the world's game");
  slot = playerId - 1;
  return true;
}

bool RemoveGamePlayer() {
  Game_K* g = nullptr;
  long slot = -1;
  if (!FindPlayerSlot(g, slot)) return false;
  g->RemoveGamePlayer(slot, true);
  return true;
}

bool DeactivateGamePlayer() {
  Game_K* g = nullptr;
  long slot = -1;
  if (!FindPlayerSlot(g, slot)) return false;
  g->DeactivatePlayer(slot);
  return true;
}

bool ActivateGamePlayer() {
  Game_K* g = nullptr;
  long slot = -1;
  if (!FindPlayerSlot(g, slot)) return false;
  g->ActivatePlayer(slot);
  return true;
}

// Its viewport number counts from 1: the game whose viewports hold it.
bool ResetGame() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 2) return Refuse("needs VpId");
  if (!c.IsParamFloat(1)) return Refuse("VpId must be a number");
  const long v = IntParam(1);
  // Without a manager the loop does not start and the line ends in the refusal below.
  for (long i = 0; Mgr() && i < Mgr()->GetGameCount(); ++i) {
    const Game_K* g = Mgr()->GetGame(i);
    if (!g || !g->IsActive()) continue;
    // First viewports count from 0 and v from 1, so a game on 2 viewports from viewport 2 answers
    // to 3 and 4: 2 < 3 and 4 <= 4.
    if (g->GetFirstVp() < v && v <= g->GetFirstVp() + g->GetNbVp()) {
      Mgr()->ResetGame(i);
      return true;
    }
  }
  return Refuse("no active game shows that viewport (1 is the first)");
}

// Word i as a viewport of the renderer that a game shows.
bool ShownViewport(int i, long& vp, long& id) {
  if (!Cons().IsParamFloat(i)) return Refuse("the viewport must be a number");
  vp = IntParam(i);
  // Held within both the renderer's present count and kViewports, since callers use vp as an index
  // into the manager's tables for each viewport.
  if (vp < 0 || vp >= RendererViewports() || vp >= GameManager_K::kViewports)
    return Refuse("the viewport is not one the renderer uses");
  id = Mgr() ? Mgr()->GetGameFromViewPort(vp) : -1;
  if (id < 0) return Refuse("no game shows that viewport");
  return true;
}

bool PlayerGoto() {
  Console_K& c = Cons();
  const int n = c.GetNbParam();
  if (n != 4 && n != 5) return Refuse("needs X Y Z [Viewport]");
  // A word that is not a number would put the player at 0 on that axis.
  for (int i = 1; i <= 3; ++i)
    if (!c.IsParamFloat(i)) return Refuse("X, Y and Z must be numbers");
  long vp = 0, id = -1;
  if (n == 5) {
    if (!ShownViewport(4, vp, id)) return false;
  } else {
    // Without a fourth parameter the move applies to viewport 0, which must pass the same tests
    // that ShownViewport makes for a given number.
    if (RendererViewports() < 1) return Refuse("the viewport is not one the renderer uses");
    id = Mgr() ? Mgr()->GetGameFromViewPort(0) : -1;
    if (id < 0) return Refuse("no game shows that viewport");
  }
  Game_K* g = Mgr()->GetGame(id);
  const Vec3f to(c.GetParamFloat(1), c.GetParamFloat(2), c.GetParamFloat(3));
  for (long s = 0; s < g->GetPlayerCount(); ++s) {
    const auto* lod = dynamic_cast<const LodAgent_K*>(g->GetPlayer(s).GetPtr());
    LodMove_K* mover = g->GetMover(s).GetPtr();
    // Every slot whose player is on this viewport is moved, so players that share it end at the
    // same point. Slots without a LodAgent_K or a mover are passed over.
    if (!lod || !mover || lod->GetViewportId() != vp) continue;
    // The mover's own rotation is handed back to it, so the player keeps facing the same way.
    mover->ResetPosAndRot(to, mover->GetRot(0));
  }
  return true;
}

bool SwitchCameraUser() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 2) return Refuse("needs ViewPortId");
  long vp = 0, id = -1;
  if (!ShownViewport(1, vp, id)) return false;
  GameManager_K& gm = *Mgr();
  Game_K* g = gm.GetGame(id);
  // The state is read once, before anything changes, and all the steps below follow it: on means
  // that the user camera is showing and this line gives the viewport back to the game.
  const bool on = gm.userCameraOn[vp] != 0;
  for (long s = 0; s < g->GetPlayerCount(); ++s) {
    Agent_K* p = g->GetPlayer(s).GetPtr();
    // An empty slot has no player to stop, so the game's camera on the viewport is suspended or
    // restored directly.
    if (!p) {
      if (on)
        g->RestoreVpCamera(vp);
      else
        g->SuspendVpCamera(vp);
      continue;
    }
    const auto* lod = dynamic_cast<const LodAgent_K*>(p);
    if (!lod || lod->GetViewportId() != vp) continue;
    if (on) {
      g->ActivatePlayer(s);
      // The camera is reset after its player is active again, so that it does not carry on from
      // its state before the switch.
      if (CameraAgent_K* cam = g->GetCamera(s).GetPtr()) cam->Reset();
    } else {
      g->DeactivatePlayer(s);
    }
  }
  // The user camera goes the opposite way to the players: it is activated when they stop and
  // deactivated when they return. A viewport whose manipulator could not be made skips this step.
  if (auto* user = dynamic_cast<Manipulator_K*>(ResolveHandle_K(gm.GetCameraUser(vp)))) {
    if (on)
      user->Deactivate();
    else
      user->Activate();
  }
  // This pass takes every slot with a mover, whatever its viewport, so players of the game shown
  // on other viewports stop and start as well.
  for (long s = 0; s < g->GetPlayerCount(); ++s) {
    if (g->GetMover(s).IsNull()) continue;
    if (on)
      g->ActivatePlayer(s);
    else
      g->DeactivatePlayer(s);
  }
  // Written last, so the next line for this viewport does the reverse of this one.
  gm.userCameraOn[vp] = on ? 0 : 1;
  return true;
}

bool SetPersoCamera() {
  if (Cons().GetNbParam() != 2) return Refuse("needs ViewPortId");
  long vp = 0, id = -1;
  if (!ShownViewport(1, vp, id)) return false;
  Game_K* g = Mgr()->GetGame(id);
  if (!g->IsActive()) return Refuse("the game of that viewport is not shown");
  // The game counts viewports from its own first one: renderer viewport 3 of a game that starts at
  // 2 becomes 1. The IsActive test comes first because GetFirstVp is used for this.
  g->SetPersoCameraPos(vp - g->GetFirstVp());
  return true;
}

bool SetRtc() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 3) return Refuse("needs WorldName RtcNb");
  long id = -1;
  if (!FindGame(id)) return false;
  long n = 0;
  if (!NumberParam(2, 0, "RtcNb", n)) return false;
  if (!Mgr()->SetRtc(id, n)) return Refuse("RtcNb is more cut-scene slots than a game holds");
  return true;
}

// The cut-scene id of word 2, 1-based on the line.
bool RtcSlot(long& slot) {
  long rtcId = 0;
  // The low of 1 keeps the slot from falling below 0; each caller has the upper bound checked
  // against the game's slots.
  if (!NumberParam(2, 1, "RtcId", rtcId)) return false;
  slot = rtcId - 1;
  return true;
}

bool LoadRtc() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 4) return Refuse("needs WorldName RtcId RtcName [AgentRtcClassName]");
  long id = -1, slot = -1;
  if (!FindGame(id) || !RtcSlot(slot)) return false;
  // SetRTC has to come before LoadRTC in a script, because it gives the game the slots that are
  // tested here.
  if (slot >= Mgr()->GetGame(id)->GetRtcNb()) return Refuse("RtcId is beyond the game's cut-scene slots (SetRTC)");
  // The name Intro becomes "DB:>Intro_RTC.TRTC". The lookup finds a resource that is already
  // loaded, so the cut-scene's data must be in before this line runs.
  const std::string path = std::string("DB:>") + c.GetParamStr(3) + "_RTC.TRTC";
  const Rtc_KHdl rtc(gData.ClassMgr ? gData.ClassMgr->GetResourceObject(path.c_str()) : BaseObject_KHdl());
  if (!rtc.IsValid()) return Refuse("no cut-scene of that name is loaded");
  const Name_K agentClass(c.GetNbParam() == 5 ? c.GetParamStr(4) : "RtcAgent_K");
  if (!Mgr()->SetRtc(id, slot, rtc, agentClass)) return Refuse("no cut-scene agent of that class can be made");
  return true;
}

bool PlayRtc() {
  Console_K& c = Cons();
  if (gData.ClassMgr && gData.ClassMgr->IsBigFileWrite()) return Refuse("no cut-scene plays while a big file is written");
  if (c.GetNbParam() < 3) return Refuse("needs WorldName RtcId [ViewPortId]");
  long id = -1, slot = -1;
  if (!FindGame(id) || !RtcSlot(slot)) return false;
  long offset = -1;
  // The low equals the floor of IntParam, so a word is refused here just for not being a number.
  // Without the word the offset stays -1 and StartRtc decides on the viewport.
  if (c.GetNbParam() == 4 && !NumberParam(3, -1000000000L, "ViewPortId", offset)) return false;
  if (!Mgr()->StartRtc(id, slot, offset))
    return Refuse("the slot is empty, beyond the game's slots, or the viewport beyond the fourth");
  return true;
}

bool ShutRtc() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 3) return Refuse("needs WorldName RtcId");
  long id = -1;
  if (!FindGame(id)) return false;
  // RtcId 0 names every slot.
  long rtcId = 0;
  if (!NumberParam(2, 0, "RtcId", rtcId)) return false;
  // RtcId 0 reaches the game as slot -1, its value for all slots, while 1 becomes slot 0.
  if (!Mgr()->ShutRtc(id, rtcId - 1)) return Refuse("the slot is empty or beyond the game's slots");
  return true;
}

// A refused line of a text or parameter script.
bool RefuseLine(const char* why) { return Cons().RefuseLine(why); }

// Word i as a whole number from 0 to hi.
bool IndexParam(int i, long hi, long& out) {
  Console_K& c = Cons();
  if (!c.IsParamFloat(i)) return false;
  const float v = c.GetParamFloat(i);
  // The range test comes first and is negated, which refuses a NaN and keeps the cast in range.
  // The second test refuses fractions: 3.5 becomes 3, which is not equal to it.
  if (!(v >= 0.0f && v <= static_cast<float>(hi)) || v != static_cast<float>(static_cast<long>(v))) return false;
  out = static_cast<long>(v);
  return true;
}

bool AddTransText() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 3) return RefuseLine("needs TextId Text");
  long id = 0;
  // The id must be exact, unlike those of the game commands, where a fraction is cut off: a text
  // stored under a rounded id would replace another one.
  if (!IndexParam(1, Language_K::kMaxTextId, id)) return RefuseLine("TextId must be a whole number from 0 to 16383");
  AddString(static_cast<int>(id), c.GetParamStr(2));
  return true;
}

bool SetLanguageCommand() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 2) return Refuse("needs Language");
  if (!c.IsParamFloat(1)) return Refuse("Language must be a number");
  SetLanguage(static_cast<int>(IntParam(1)), -1, 0, 1);
  return true;
}

bool AddParameter() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 3) return RefuseLine("needs ParameterId Value");
  long index = 0;
  if (!IndexParam(1, kParameterCount - 1, index))
    return RefuseLine("ParameterId must be a whole number from 0 to 16383");
  const char* word = c.GetParamStr(2);
  float value = 0.0f;
  // Digits, signs and the decimal point come before 'A' in ASCII, so the first character separates
  // numbers from names. The unsigned cast lets bytes above 127 count as names, and an empty word
  // takes the number branch.
  if (static_cast<unsigned char>(word[0]) < 'A') {
    if (!c.IsParamFloat(2)) return RefuseLine("Value must be a number or a name");
    value = c.GetParamFloat(2);
  } else {
    // A name keeps its id's 32 bits as the float's bit pattern.
    const uint32_t id = Name_K(word).id;
    // The bytes are copied because a conversion to float would round large ids. A reader of such a
    // parameter must copy them back the same way to get the id.
    std::memcpy(&value, &id, sizeof value);
  }
  if (!AddParameters(static_cast<int>(index), value)) return RefuseLine("no parameter table is read");
  return true;
}

bool ReadParametersCommand() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 2) return Refuse("needs ParameterSet");
  if (!c.IsParamFloat(1)) return Refuse("ParameterSet must be a number");
  ReadParameters(static_cast<int>(IntParam(1)));
  return true;
}

bool MarkMemory() {
  // Sets the point from which ShowUnmarkedMemory counts, so the two commands are used as a pair
  // around the work to be measured.
  MemManager.MarkMem(1);
  return true;
}

bool ShowUnmarkedMemory() {
  const long n = MemManager.ShowUnMarkedMem();
  Cons().MessageBold("%s: %ld allocations made since the mark", Cons().GetParamStr(0), n);
  return true;
}

}  // namespace

// The odd capitals keep the short forms apart, as these are made of capitals and digits.
// AddGamePlayer gives AGP, so ACtivateGamePlayer is spelled to give ACGP; likewise RemoveGame
// gives RG and REsetGame gives REG. Check a new name against the others in the same way.
void RegisterGameMgrCommand() {
  Game_K::RegisterGameCommand();
  Console_K& c = Cons();
  static const char* const kPlayerHelp = " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS)";
  static const char* const kAddPlayerHelp = " WorldName PlayerId(1-MAX_NUMBER_OF_PLAYERS) PlayerName [TeamId=0]";
  c.AddCommand("SetGame", SetGame, " WorldName NbPlayers [AgentCameraClassName=CameraGame]");
  c.AddCommand("ActivateGame", ActivateGame, " WorldName");
  c.AddCommand("DeactivateGame", DeactivateGame, " WorldName");
  c.AddCommand("RemoveGame", RemoveGame, " WorldName ");
  c.AddCommand("SetMonoGame", SetMonoGame, " WorldName NbPlayers [AgentCameraClassName=CameraGame]");
  c.AddCommand("SwitchGameToMono", SwitchGameToMono, " WorldName");
  c.AddCommand("SwitchGameToMUlti", SwitchGameToMulti, " WorldName NbVp");
  c.AddCommand("AddGamePlayer", AddPlayer, kAddPlayerHelp);
  // Shares its handler with AddGamePlayer; messages still show the name that was typed, since they
  // print word 0 of the line.
  c.AddCommand("AddMenuPlayer", AddPlayer, kAddPlayerHelp);
  c.AddCommand("ReMoveGamePlayer", RemoveGamePlayer, kPlayerHelp);
  c.AddCommand("REsetGame", ResetGame, " VpId(1-MAX_VIEWPORT)");
  c.AddCommand("DeactivateGamePlayer", DeactivateGamePlayer, kPlayerHelp);
  c.AddCommand("ACtivateGamePlayer", ActivateGamePlayer, kPlayerHelp);
  c.AddCommand("PlayerGotoCoord", PlayerGoto, "  X Y Z Viewport");
  c.AddCommand("SwitchCameraUser", SwitchCameraUser, " ViewPortId");
  c.AddCommand("SetPersoCamera", SetPersoCamera, " ViewPortId");
  c.AddCommand("SetRTC", SetRtc, " WorldName RtcNb");
  c.AddCommand("LoadRTC", LoadRtc, " WorldName RtcId RtcName [AgentRtcClassName=RtcGame]");
  c.AddCommand("PlayRTC", PlayRtc, " WorldName RtcId [ViewPortId]");
  c.AddCommand("SHutRTC", ShutRtc, " WorldName RtcId");
  c.AddCommand("TransText", AddTransText, "No Comment");
  c.AddCommand("SetLanguage", SetLanguageCommand, "No Comment");
  c.AddCommand("FreeLanguage", FreeLanguageHandler, "No Comment");
  c.AddCommand("PutParameter", AddParameter, "No Comment");
  c.AddCommand("ReadParameters", ReadParametersCommand, "No Comment");
  c.AddCommand("MarkMEMory", MarkMemory, "No Comment");
  c.AddCommand("ShowUnmarkedMEMory", ShowUnmarkedMemory, "No Comment");
}
