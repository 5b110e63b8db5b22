/*
 * Runs one game over a world: its player slots with their cameras, the agents made for the world's
 * nodes, its cut-scene slots and the sub-worlds that are streamed in and out. The scene reaches a
 * game through the bridge object that the constructor installs, and the console through the
 * sub-level commands at the end. Manipulators declared to a game are handed on to its registry,
 * which also holds the viewport range that tells whether and where the game is shown. The world
 * has to be set before the player slots are made, since the cameras hang under its root, and the
 * slots before players are added.
 */
#include "engine/program/Game_K.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/scene/World_K.h"

// Suffix for the plot and start base names that SetPlayerLocated looks up. With "_B", player 1 is
// placed on Plot1_B and faces Start_Base_B, or Start_Base2_B for variant 2.
String_K<256> Game_K::m_AddStartBaseName;

namespace {

// Node flags read when agents are made.
constexpr uint32_t kNoAgent = 0x1000;
// Asks for a plain LodAgent_K on a node whose level of detail brings no usable agent class. It
// counts only when the object also carries kFallbackAllowed, because that flag is tested first.
constexpr uint32_t kLodAgentFallback = 0x2000;
// Object flags of a level of detail.
constexpr uint32_t kOwnAgentClass = 0x100000;
constexpr uint32_t kFallbackAllowed = 0x200000;
// Agent flags cleared on a player that stands in for a missing class.
constexpr uint32_t kFallbackPlayerCleared = 0x08 | 0x80;

// Whether the class manager can build the class; asked first so that the
// fallbacks of agent creation print nothing.
bool CanCreate(const Name_K& className) {
  ClassManager_K* cm = gData.ClassMgr;
  if (!cm || className.id == 0) return false;
  const long i = cm->GetClassIndex(className);
  // A class can be known and still have no factory, so both the index and the factory are tested.
  return i >= 0 && cm->GetClassDesc(i).factory != nullptr;
}

// Gives an empty handle when the class is missing, cannot be built or does not inherit from
// Agent_K, so callers test IsValid and go on to their next candidate. The inheritance test comes
// before the creation, so no object of a foreign class is made and left behind.
Agent_KHdl TryNewAgent(const Name_K& className, const char* objectName = nullptr) {
  if (!gData.ScriptMgr || !CanCreate(className)) return Agent_KHdl();
  if (!gData.ClassMgr->IsObjectInherit(className, Name_K("Agent_K"))) return Agent_KHdl();
  return Agent_KHdl(gData.ScriptMgr->NewAgent(className, objectName));
}

template <class H>
long IndexOf(const H& list, const BaseObject_KHdl& h) {
  // The first match wins, and -1 tells the caller to look elsewhere; UnRegisterFromGame uses it to
  // go from one list to the next.
  for (long i = 0; i < list.GetSize(); ++i)
    if (list[i] == h) return i;
  return -1;
}

template <class List>
void MarkList(const List& list) {
  // Entries that resolve to no object, such as emptied cut-scene slots, are passed over.
  for (long i = 0; i < list.GetSize(); ++i)
    if (BaseObject_K* o = ResolveHandle_K(list[i])) o->MarkHandles();
}

}  // namespace

BaseObject_K* Game_K::NewObject() { return NewObjectOf<Game_K>(); }

namespace {

// The scene's questions about games, answered from the games and the game
// manager of the record.
class ProgramSceneGames_K final : public SceneGames_K {
 public:
  // As in the other answers below, the plain handle is turned into a game handle first. When that
  // resolves to nothing the answer is an empty handle, an empty string, zero or no action, so the
  // scene needs no check of its own.
  World_KHdl GetWorld(const BaseObject_KHdl& game) override {
    const Game_K* g = Game_KHdl(game).GetPtr();
    return g ? g->GetWorld() : World_KHdl();
  }
  const char* GetGameName(const BaseObject_KHdl& game) override {
    const Game_K* g = Game_KHdl(game).GetPtr();
    return g ? g->GetGameName() : "";
  }
  void InitAgent(const BaseObject_KHdl& game, Node_K* root, bool sons, bool brothers) override {
    if (Game_K* g = Game_KHdl(game).GetPtr()) g->InitAgent(root, sons, brothers);
  }
  void ReleaseAgent(const BaseObject_KHdl& game, Node_K* root, bool sons, bool brothers) override {
    if (Game_K* g = Game_KHdl(game).GetPtr()) g->ReleaseAgent(root, sons, brothers);
  }
  BaseObject_KHdl GetGameOfViewport(long viewport) override {
    if (!gData.GameMgr) return BaseObject_KHdl();
    // Two steps: the manager turns the viewport into a game id, then the id into a game. A null
    // game gives an empty handle.
    const Game_K* g = gData.GameMgr->GetGame(gData.GameMgr->GetGameFromViewPort(viewport));
    return g ? g->GetHandle() : BaseObject_KHdl();
  }
  void Stream(const BaseObject_KHdl& game, const Vec3f& point) override {
    // The empty agent means that Game_K::Stream stores nothing and only tries to deliver a request
    // stored earlier; the point is not used on this path.
    if (Game_K* g = Game_KHdl(game).GetPtr()) g->Stream(point, Agent_KHdl(), 0);
  }
  void DeclareNodeManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& node, bool declare) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    if (!g) return;
    if (declare)
      g->DeclareNodeManipulator(Node_KHdl(node));
    else
      g->UnDeclareNodeManipulator(Node_KHdl(node));
  }
  void DeclareSkelManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& player, bool declare) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    if (!g) return;
    if (declare)
      g->DeclareSkelManipulator(PlayAnim_KHdl(player));
    else
      g->UnDeclareSkelManipulator(PlayAnim_KHdl(player));
  }
  void DeclareObjectManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& mover, bool declare) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    if (!g) return;
    if (declare)
      g->DeclareObjectManipulator(ObjectMove_KHdl(mover));
    else
      g->UnDeclareObjectManipulator(ObjectMove_KHdl(mover));
  }
  void DeclareParticlesManipulator(const BaseObject_KHdl& game, const BaseObject_KHdl& player, bool declare) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    if (!g) return;
    if (declare)
      g->DeclareParticlesManipulator(PlayParticles_KHdl(player));
    else
      g->UnDeclareParticlesManipulator(PlayParticles_KHdl(player));
  }
  long GetPlayerCount(const BaseObject_KHdl& game) override {
    const Game_K* g = Game_KHdl(game).GetPtr();
    return g ? g->GetPlayerCount() : 0;
  }
  BaseObject_KHdl GetPlayerMover(const BaseObject_KHdl& game, long slot) override {
    const Game_K* g = Game_KHdl(game).GetPtr();
    return g ? BaseObject_KHdl(g->GetMover(slot)) : BaseObject_KHdl();
  }
  void SuspendGame(const BaseObject_KHdl& game, bool suspend) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    if (!g) return;
    if (suspend)
      g->Suspend();
    else
      g->Restore();
  }
  void SuspendVpCamera(const BaseObject_KHdl& game, long viewport, bool suspend) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    if (!g) return;
    if (suspend)
      g->SuspendVpCamera(viewport);
    else
      g->RestoreVpCamera(viewport);
  }
  long SendMessage(const BaseObject_KHdl& game, unsigned long mask, const BaseObject_KHdl& sender, int msg,
                   float f) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    return g ? g->SendMessage(mask, sender, msg, f) : 0;
  }
  BaseObject_KHdl CreateAgentForSystemObject(const BaseObject_KHdl& game, const Name_K& name, const Name_K& className,
                                             const BaseObject_KHdl& parent, unsigned long setFlags,
                                             unsigned long clearFlags) override {
    Game_K* g = Game_KHdl(game).GetPtr();
    return g ? g->CreateAgentForSystemObject(name, className, Node_KHdl(parent), setFlags, clearFlags)
             : BaseObject_KHdl();
  }
  void DeleteAgentOfSystemObject(const BaseObject_KHdl& game, const BaseObject_KHdl& agent) override {
    if (Game_K* g = Game_KHdl(game).GetPtr()) g->DeleteAgentOfSystemObject(Agent_KHdl(agent));
  }
};

// Holds no state and is told the game with each call, so one instance answers for all games. It
// lives as long as the program because Install is given its address.
ProgramSceneGames_K sceneGames;

}  // namespace

Game_K::Game_K() {
  // GetGameName and the console messages read the name as a string, so it must be terminated even
  // before SetGameWorld fills it.
  name_[0] = 0;
  SceneGames_K::Install(&sceneGames);
}

Game_K::~Game_K() = default;

World_K* Game_K::GetWorldPtr() const { return world_.GetPtr(); }

Node_K* Game_K::WorldRoot() const {
  World_K* w = GetWorldPtr();
  return w ? w->GetRoot().GetPtr() : nullptr;
}

Node_KHdl Game_K::WorldNode(const char* name) const {
  World_K* w = GetWorldPtr();
  return w ? w->GetNodeByName(Name_K(name)) : Node_KHdl();
}

void Game_K::SetWorldViewports(long nbVp, long firstVp) {
  if (World_K* w = GetWorldPtr()) w->SetViewports(nbVp, firstVp);
}

template <class Fn>
void Game_K::ForEachObjectGame(Fn&& fn) {
  // Entries whose object is gone are skipped but not removed. The size is read again at each step,
  // so an object game appended by fn is visited too.
  for (long i = 0; i < objectGames_.GetSize(); ++i)
    if (ObjectGame_K* o = objectGames_[i].GetPtr()) fn(*o);
}

void Game_K::Init() {
  playerCount_ = 0;
  registering_ = 0;
  initDepth_ = 0;
  // Without a class manager the game has no registry; the methods below test Registry() for null
  // and go on without it.
  if (!gData.ClassMgr) return;
  objectsGame_ = gData.ClassMgr->NewObject("ObjectsGame_K");
  const AgentHdl_K<ObjectsGameClip_K> clip(gData.ClassMgr->NewObject("ObjectsGameClip_K"));
  DeclareObjectGame(ObjectGame_KHdl(clip));
  // The clip object game works with the registry, so the registry is created first and handed over
  // here.
  if (ObjectsGameClip_K* c = clip.GetPtr()) c->SetObjectsGame(objectsGame_);
}

bool Game_K::MarkHandles() {
  // A false from the base class ends the marking before the game's own references are walked.
  if (!BaseObject_K::MarkHandles()) return false;
  // The four player arrays are sized together in SetGamePlayerNb, so an index below playerCount_
  // is valid in each of them.
  for (long i = 0; i < playerCount_; ++i) {
    if (BaseObject_K* o = ResolveHandle_K(movers_[i])) o->MarkHandles();
    if (BaseObject_K* o = ResolveHandle_K(cameras_[i])) o->MarkHandles();
    if (BaseObject_K* o = ResolveHandle_K(players_[i])) o->MarkHandles();
    if (BaseObject_K* o = ResolveHandle_K(cameraNodes_[i])) o->MarkHandles();
  }
  MarkList(agents_);
  MarkList(rtcAgents_);
  MarkList(objectGames_);
  if (ObjectsGame_K* r = Registry()) r->MarkHandles();
  return true;
}

void Game_K::SetGameWorld(const World_KHdl& world, const char* name) {
  world_ = world;
  // A null name becomes an empty one, and a name longer than the buffer is cut.
  std::snprintf(name_, sizeof name_, "%s", name ? name : "");
  const Game_KHdl self(GetHandle());
  if (ObjectsGame_K* r = Registry()) r->SetGame(self);
  ForEachObjectGame([&](ObjectGame_K& o) { o.SetGame(self); });
  // Looked up once, after world_ is set. When it resolves to nothing, CreateAgentForSystemObject
  // falls back to the world root.
  subRoot_ = WorldNode("SUB_ROOT");
}

void Game_K::Update(float dt) {
  // Only an active game updates its world. An inactive one still delivers a stream request that
  // waits; the zero position and empty agent passed below store nothing new.
  if (IsActive()) {
    if (World_K* w = GetWorldPtr()) w->Update(dt);
  } else if (streamAgent_.IsValid()) {
    Stream(Vec3f(0, 0, 0), Agent_KHdl(), 0);
  }
}

long Game_K::GetFirstVp() const {
  const ObjectsGame_K* r = Registry();
  // Deactivate writes -1 as well, so -1 stands both for a game that is not shown and for one
  // without a registry.
  return r ? r->firstVp : -1;
}

long Game_K::GetNbVp() const {
  const ObjectsGame_K* r = Registry();
  // Deactivate leaves this count alone, so an inactive game still knows how many viewports it had.
  return r ? r->nbVp : 0;
}

long Game_K::SlotViewport(long slot, long firstVp, long nbVp) const {
  // A game given no viewport shows no slot.
  if (nbVp < 1 || firstVp < 0) return -1;
  // Slots wrap round the viewports: with firstVp 1 and nbVp 2, slots 0, 1 and 2 give viewports 1,
  // 2 and 1. The test above keeps nbVp from being zero here.
  return firstVp + slot % nbVp;
}

void Game_K::Activate(long firstVp, long nbVp) {
  // Taken before the range changes. A game that is merely moved to other viewports gets
  // ViewportDone, but neither the activation message nor ActivateGame again.
  const bool wasActive = IsActive();
  for (long i = 0; i < playerCount_; ++i) {
    const long vp = SlotViewport(i, firstVp, nbVp);
    if (auto* p = dynamic_cast<LodAgent_K*>(players_[i].GetPtr())) p->SetViewportId(vp);
    if (CameraAgent_K* c = cameras_[i].GetPtr()) {
      // The camera is stopped while its viewport changes. Restore below starts only the cameras of
      // the first nbVp slots: with three players on two viewports, slot 2 shares the viewport
      // number of slot 0 but its camera stays suspended.
      c->Suspend();
      c->SetViewport(vp);
    }
  }
  // The range must be written before Restore, which reads it back through GetFirstVp and GetNbVp.
  if (ObjectsGame_K* r = Registry()) {
    r->nbVp = nbVp;
    r->firstVp = firstVp;
  }
  ForEachObjectGame([&](ObjectGame_K& o) {
    o.nbVp = nbVp;
    o.firstVp = firstVp;
  });
  SetWorldViewports(nbVp, firstVp);
  Restore();
  // Clears waiting deactivation messages, so that none arrives once the game is shown again.
  // Deactivate does the same with the opposite message.
  FlushMessage(TO_ALL, MSG_GAME_DEACTIVATED);
  const Game_KHdl self(GetHandle());
  if (!wasActive) {
    SendMessage(TO_ALL, MSG_GAME_ACTIVATED);
    if (gData.ScriptMgr) {
      gData.ScriptMgr->Update(0.0f);
      gData.ScriptMgr->ActivateGame(self);
    }
  }
  if (gData.ScriptMgr) gData.ScriptMgr->ViewportDone(self);
}

void Game_K::Deactivate() {
  if (!IsActive()) return;
  Suspend();
  for (long i = 0; i < playerCount_; ++i) {
    if (auto* p = dynamic_cast<LodAgent_K*>(players_[i].GetPtr())) p->SetViewportId(-1);
    if (CameraAgent_K* c = cameras_[i].GetPtr()) c->SetViewport(-1);
  }
  // Suspend covers players, cameras, object games and the registry but not the cut-scene agents,
  // so these are stopped here.
  for (long i = 0; i < rtcAgents_.GetSize(); ++i)
    if (Agent_K* a = rtcAgents_[i].GetPtr()) a->Suspend();
  FlushMessage(TO_ALL, MSG_GAME_ACTIVATED);
  // Only the first viewport is cleared; nbVp keeps its value for a later activation.
  if (ObjectsGame_K* r = Registry()) r->firstVp = -1;
  ForEachObjectGame([](ObjectGame_K& o) { o.firstVp = -1; });
  SetWorldViewports(0, 0);
  // Sent after the range is cleared, so a receiver that asks GetFirstVp already gets -1.
  SendMessage(TO_ALL, MSG_GAME_DEACTIVATED);
}

// Leaves the viewport range as it is, so that Restore alone can bring the game back where it was.
// Deactivate calls it first and then gives the range up.
void Game_K::Suspend() {
  for (long i = 0; i < playerCount_; ++i) {
    if (Agent_K* p = players_[i].GetPtr()) p->Suspend();
    if (CameraAgent_K* c = cameras_[i].GetPtr()) c->Suspend();
  }
  ForEachObjectGame([](ObjectGame_K& o) { o.Deactivate(); });
  if (ObjectsGame_K* r = Registry()) r->Deactivate();
}

void Game_K::Restore() {
  const long firstVp = GetFirstVp();
  const long nbVp = GetNbVp();
  Renderer_K* rdr = gData.MainRdr;
  for (long i = 0; i < playerCount_; ++i) {
    if (Agent_K* p = players_[i].GetPtr()) p->Restore();
    CameraAgent_K* c = cameras_[i].GetPtr();
    // Each slot below nbVp has a viewport of its own: with firstVp 2 and nbVp 2, slots 0 and 1 are
    // bound to viewports 2 and 3. Later slots have their player restored but their camera
    // suspended, and so does every slot while firstVp is -1.
    if (i < nbVp && firstVp >= 0) {
      if (Viewport_K* vp = rdr ? rdr->GetViewport(firstVp + i) : nullptr) {
        vp->SetCamera(cameraNodes_[i]);
        vp->SetWorld(world_);
      }
      if (c) c->Restore();
    } else if (c) {
      c->Suspend();
    }
  }
  ForEachObjectGame([](ObjectGame_K& o) { o.Activate(); });
  if (ObjectsGame_K* r = Registry()) r->Activate();
}

void Game_K::Reset() {
  // The world and the registry are reset before the level of detail data is brought up to date,
  // and the agents follow only after that.
  if (World_K* w = GetWorldPtr()) w->Reset();
  if (ObjectsGame_K* r = Registry()) r->Reset();
  if (World_K* w = GetWorldPtr()) w->UpdateLodData();
  for (long i = 0; i < playerCount_; ++i)
    if (Agent_K* p = players_[i].GetPtr()) p->Reset();
  // A second pass, not one loop with the players, so that a camera that looks at its player's
  // mover finds each player already reset.
  for (long i = 0; i < playerCount_; ++i)
    if (CameraAgent_K* c = cameras_[i].GetPtr()) c->Reset();
  for (long i = 0; i < rtcAgents_.GetSize(); ++i)
    if (Agent_K* a = rtcAgents_[i].GetPtr()) a->Reset();
  for (long i = 0; i < agents_.GetSize(); ++i)
    if (Agent_K* a = agents_[i].GetPtr()) a->Reset();
  ForEachObjectGame([](ObjectGame_K& o) { o.Reset(); });
  // Comes after the resets above, so an agent that reacts to the message finds the rest of the
  // game in its starting state. The script manager is told last.
  SendMessage(TO_ALL, MSG_GAME_RESET);
  if (gData.ScriptMgr) gData.ScriptMgr->GameReseted(Game_KHdl(GetHandle()));
}

long Game_K::SendMessage(unsigned long mask, int msg, float f) { return SendMessage(mask, GetHandle(), msg, f); }

long Game_K::SendMessage(unsigned long mask, const BaseObject_KHdl& sender, int msg, float f) {
  // Counts the calls to Receive, not distinct agents. The mask bits are tested one by one, so an
  // agent that is in two of the chosen lists is called and counted twice.
  long reached = 0;
  auto send = [&](const Agent_KHdl& h) {
    if (Agent_K* a = h.GetPtr()) {
      a->Receive(msg, sender, f);
      ++reached;
    }
  };
  if (mask & TO_PLAYERS)
    for (long i = 0; i < players_.GetSize(); ++i) send(players_[i]);
  if (mask & TO_CAMERAS)
    for (long i = 0; i < cameras_.GetSize(); ++i) send(Agent_KHdl(cameras_[i]));
  // Cut-scene agents hear the game only while their cut-scene plays.
  if (mask & TO_RTC)
    for (long i = 0; i < rtcAgents_.GetSize(); ++i)
      if (const RtcAgent_K* r = RtcAgent_KHdl(rtcAgents_[i]).GetPtr(); r && r->IsPlaying()) send(rtcAgents_[i]);
  if (mask & TO_AGENTS)
    for (long i = 0; i < agents_.GetSize(); ++i) send(agents_[i]);
  return reached;
}

void Game_K::FlushMessage(unsigned long mask, int msg) {
  // A message can wait in two places, with the agent itself and among the script manager's timed
  // messages, and both are cleared. Unlike SendMessage, this also reaches cut-scene agents that
  // are not playing, since one may still hold a message from the time it played.
  auto flush = [&](const Agent_KHdl& h) {
    if (Agent_K* a = h.GetPtr()) {
      a->FlushMessage(msg);
      if (gData.ScriptMgr) gData.ScriptMgr->FlushTimedMessagesTo(a, msg);
    }
  };
  if (mask & TO_PLAYERS)
    for (long i = 0; i < players_.GetSize(); ++i) flush(players_[i]);
  if (mask & TO_CAMERAS)
    for (long i = 0; i < cameras_.GetSize(); ++i) flush(Agent_KHdl(cameras_[i]));
  if (mask & TO_RTC)
    for (long i = 0; i < rtcAgents_.GetSize(); ++i) flush(rtcAgents_[i]);
  if (mask & TO_AGENTS)
    for (long i = 0; i < agents_.GetSize(); ++i) flush(agents_[i]);
}

// Agents of the world.

bool Game_K::CreateAgentForNode(Node_K* node, Name_K className) {
  // A node that already has an agent is refused, so walking the same tree twice makes no second
  // agent.
  if (!node || (node->GetFlag() & kNoAgent) || !node->GetAgent().IsNull()) return false;
  Object_K* object = node->GetObject();
  if (!object) return false;
  const uint16_t type = object->GetType();
  if (type != OBJ_TYPE_ROTSHAPE && type != OBJ_TYPE_LOD && type != OBJ_TYPE_COLLISIONVOL &&
      type != OBJ_TYPE_PARTICLES)
    return false;
  Agent_KHdl agent;
  // The caller's class has priority. When it cannot be made this is no error: the choice falls
  // back to the object below.
  if (className.id != 0) agent = TryNewAgent(className);
  if (!agent.IsValid()) {
    // The object's name doubles as the name of its agent class. The cases below either make that
    // agent or put a stock class into cls for the last try after the switch.
    Name_K cls = object->GetName();
    switch (type) {
      case OBJ_TYPE_LOD: {
        const bool ownClass = object->GetLinks().GetSize() > 0 && (object->GetFlags() & kOwnAgentClass);
        if (ownClass) agent = TryNewAgent(cls);
        if (!agent.IsValid()) {
          // Without an agent of its own and without kFallbackAllowed, the node gets no agent. When
          // the fallback is allowed but the node lacks kLodAgentFallback, cls is still the
          // object's name and the last try uses that.
          if (!(object->GetFlags() & kFallbackAllowed)) return false;
          // Animated agents, chosen by the class-name resources of the
          // object, come with their class; until then the name stays.
          if (node->GetFlag() & kLodAgentFallback) cls = Name_K("LodAgent_K");
        }
        break;
      }
      case OBJ_TYPE_COLLISIONVOL: {
        const auto* volume = dynamic_cast<const CollisionVol_K*>(object);
        // A volume that does not list its own name as an agent class goes straight to
        // VolumeAgent_K. A listed class that cannot be built ends there too, through the last try
        // after the switch.
        if (!volume || !volume->HasAgentClass(cls)) cls = Name_K("VolumeAgent_K");
        agent = TryNewAgent(cls);
        if (!agent.IsValid()) cls = Name_K("VolumeAgent_K");
        break;
      }
      default:
        agent = TryNewAgent(cls);
        // Only particles have a stock class here; a rotshape whose name gives no agent is left
        // without one.
        if (!agent.IsValid() && type == OBJ_TYPE_PARTICLES) cls = Name_K("ParticlesAgent_K");
        break;
    }
    if (!agent.IsValid()) agent = TryNewAgent(cls);
    if (!agent.IsValid()) return false;
  }
  Node_KHdl nodeHdl = node->GetNodeHdl();
  agent.GetPtr()->UseNode(nodeHdl);
  // The agent takes its node before it is listed, but it is not registered here. That is left to
  // InitAgent and CreateAgentForSystemObject, which choose the moment.
  agents_.Add(agent);
  return true;
}

// Works in two phases: the recursion makes the agents of the whole tree, and only the outermost
// call then registers them, so an agent that looks for others while registering finds those of the
// same tree. With 10 agents before and 3 made, entries 10 to 12 are registered. The brothers
// argument counts only together with sons.
void Game_K::InitAgent(Node_K* node, bool sons, bool brothers) {
  if (initDepth_ == 0) firstNewAgent_ = static_cast<int32_t>(agents_.GetSize());
  if (!node) return;
  ++initDepth_;
  CreateAgentForNode(node, Name_K());
  if (sons) {
    InitAgent(node->GetHeadSon(), true, true);
    if (brothers) {
      // Brothers are walked in a loop so a long list costs no stack.
      for (Node_K* b = node->GetNext(); b; b = b->GetNext()) InitAgent(b, true, false);
    }
  }
  --initDepth_;
  if (initDepth_ != 0) return;
  // While the flag is set, CreateAgentForSystemObject leaves registration to this loop. An agent
  // that registers may create others; they are appended, and because the size is read again at
  // each step the loop reaches them as well.
  registering_ = 1;
  Game_KHdl self(GetHandle());
  for (long i = firstNewAgent_; i < agents_.GetSize(); ++i)
    if (Agent_K* a = agents_[i].GetPtr()) a->RegisterWithGame(self);
  registering_ = 0;
}

Agent_KHdl Game_K::CreateAgentForSystemObject(const Name_K& name, Name_K className, Node_KHdl parent,
                                              unsigned long setFlags, unsigned long clearFlags) {
  SystemDatas_K* sd = gData.SystemDatas;
  Node_K* source = sd ? sd->GetObjectByName(name, 0).GetPtr() : nullptr;
  if (!source) return Agent_KHdl();
  Node_KHdl cloneHdl;
  // The system object serves as a model and stays where it is; the agent works on a clone of it.
  source->Clone(cloneHdl, true);
  Node_K* clone = cloneHdl.GetPtr();
  if (!clone) return Agent_KHdl();
  Node_K* to = parent.GetPtr();
  // The clone goes under the given parent, else under the node found as SUB_ROOT, else under the
  // world root, and takes its light and fog from whichever was chosen.
  if (!to) to = subRoot_.GetPtr();
  if (!to) to = WorldRoot();
  if (to) {
    to->AddSon(cloneHdl, false, true);
    clone->SetLight(to->GetLight());
    clone->SetHFog(to->GetHFog());
  }
  // A bit present in both masks ends up cleared. The flags must be final before
  // CreateAgentForNode, which reads kNoAgent and kLodAgentFallback from the node.
  clone->EnableFlag(setFlags);
  clone->DisableFlag(clearFlags);
  clone->Changed();
  clone->Update();
  const long before = agents_.GetSize();
  if (!CreateAgentForNode(clone, className) || agents_.GetSize() == before) return Agent_KHdl();
  // CreateAgentForNode appends on success, so the last entry is the agent just made.
  Agent_KHdl agent = agents_[agents_.GetSize() - 1];
  // During InitAgent's registration this agent is reached by the loop there; registering it here
  // too would do it twice.
  if (!registering_) {
    Game_KHdl self(GetHandle());
    agent.GetPtr()->RegisterWithGame(self);
  }
  return agent;
}

void Game_K::DeleteAgentOfSystemObject(const Agent_KHdl& agent) {
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  // The node is taken out through the agent, before the game lets go of it. RemoveGamePlayer uses
  // this path as well, since a player's node is also a clone of a system object.
  if (Node_K* n = a->GetNode().GetPtr()) n->Remove(false, false);
  UnRegisterFromGame(agent);
}

void Game_K::DeclareOtherAgent(const Agent_KHdl& agent) {
  // Keeps an agent from being listed twice, which would give it each TO_AGENTS message twice.
  // Nothing is registered here.
  if (IndexOf(agents_, agent) < 0) agents_.Add(agent);
}

// The handle is taken by value because RemoveGamePlayer passes down the content of players_[slot],
// which is emptied further on; the copy goes on naming the agent.
bool Game_K::UnRegisterFromGame(Agent_KHdl agent) {
  if (agent.IsNull()) return false;
  long i = IndexOf(agents_, agent);
  // Tells which list holds the agent: 0 for agents_, 1 for players_, 2 for rtcAgents_.
  int list = 0;
  if (i < 0) {
    i = IndexOf(players_, agent);
    list = 1;
  }
  if (i < 0) {
    i = IndexOf(rtcAgents_, agent);
    list = 2;
  }
  if (i < 0) return false;
  Game_KHdl self(GetHandle());
  // The agent, the registry and the object games are told while the agent still has its place in
  // the list.
  if (Agent_K* a = agent.GetPtr()) a->UnRegisterFromGame(self);
  if (ObjectsGame_K* r = Registry()) r->UnregistredFromGame(agent);
  ForEachObjectGame([&](ObjectGame_K& o) { o.UnregistredFromGame(agent); });
  // Ordinary agents are removed and the later ones may move. Players and cut-scene agents are only
  // replaced by an empty handle, because their index is the slot number that the other player
  // arrays and the callers use.
  if (list == 0)
    agents_.Remove(i);
  else if (list == 1)
    players_[i] = Agent_KHdl();
  else
    rtcAgents_[i] = Agent_KHdl();
  return true;
}

void Game_K::ReleaseAgent(Node_K* node, bool sons, bool brothers) {
  if (!node) return;
  // Same walk as InitAgent. A node without an agent passes a null handle, which is refused without
  // effect. The nodes themselves stay in the tree.
  UnRegisterFromGame(node->GetAgent());
  if (!sons) return;
  ReleaseAgent(node->GetHeadSon(), true, true);
  if (brothers)
    for (Node_K* b = node->GetNext(); b; b = b->GetNext()) ReleaseAgent(b, true, false);
}

// Players and viewports.

bool Game_K::SetGamePlayerNb(long count, bool mono, const Name_K& cameraClass) {
  // The slots are made once; a later call changes nothing and succeeds, whatever count it asks
  // for.
  if (playerCount_ > 0) return true;
  if (count < 1 || count > kMaxPlayers) {
    Console_K::PrintErrorString(0, "Game_K: %ld player slots asked for game %s; 1 to %ld can be made", count, name_,
                                kMaxPlayers);
    return false;
  }
  playerCount_ = static_cast<int32_t>(count);
  movers_.SetSize(count);
  players_.SetSize(count);
  cameraNodes_.SetSize(count);
  cameras_.SetSize(count);
  // A mono game shows its slots on a single viewport, otherwise there is one viewport per slot:
  // four slots give nbVp 1 or 4.
  if (ObjectsGame_K* r = Registry()) r->nbVp = mono ? 1 : count;

  Vec3f start(0, 0, 0);
  if (World_K* w = GetWorldPtr()) {
    Vec2f lo, hi;
    w->DisplayGrid().GetSize(lo, hi);
    // Cameras start at the middle of the display grid at height 0, unless the world has a
    // Start_Base node. A grid from (-10, 0) to (30, 20) gives (10, 0, 10), the grid's second axis
    // being z.
    start = Vec3f((lo.x + hi.x) * 0.5f, 0.0f, (lo.y + hi.y) * 0.5f);
  }
  if (Node_K* base = WorldNode("Start_Base").GetPtr()) start = base->GetWorldTranslation();

  Node_K* root = WorldRoot();
  Game_KHdl self(GetHandle());
  bool complete = true;
  for (long i = 0; i < count; ++i) {
    CameraAgent_KHdl camera(TryNewAgent(cameraClass, "CameraAgent"));
    // A camera class that cannot be made gives way to the stock one, so a wrong name does not
    // leave the slot without a camera.
    if (!camera.IsValid()) camera = TryNewAgent(Name_K("CameraAgent_K"), "CameraAgent");
    cameras_[i] = camera;
    char nodeName[300];
    std::snprintf(nodeName, sizeof nodeName, "%s_CAMERA_VP_%ld", name_, i);
    Node_KHdl nodeHdl =
        gData.ClassMgr ? gData.ClassMgr->NewObject(Name_K("Node_K"), Name_K(nodeName)) : BaseObject_KHdl();
    Node_K* node = nodeHdl.GetPtr();
    if (!camera.IsValid() || !node) {
      Console_K::PrintErrorString(0, "Game_K: game %s cannot make the camera %s of player slot %ld", name_,
                                  camera.IsValid() ? "node" : "agent", i);
      // The other slots are still made; the false result tells the caller that at least one of
      // them is incomplete.
      complete = false;
      continue;
    }
    node->SetTranslation(start);
    if (gData.SystemDatas) node->SetLight(gData.SystemDatas->GetDefaultLight());
    // The camera object is optional: without the class the node is still made and used. CanCreate
    // is false when there is no class manager, so the call after it needs no test of its own.
    const Object_KHdl cam(
        CanCreate(Name_K("Camera_K")) ? gData.ClassMgr->NewObject(Name_K("Camera_K"), Name_K(nodeName))
                                                      : BaseObject_KHdl());
    if (Object_K* c = cam.GetPtr()) node->SetObject(c);
    node->Changed();
    node->Update();
    if (root) root->AddSon(nodeHdl, true, true);
    cameraNodes_[i] = nodeHdl;
    // The node must be in place before the agent registers, the same order as for the other
    // agents.
    camera.GetPtr()->UseNode(nodeHdl);
    camera.GetPtr()->RegisterWithGame(self);
  }
  return complete;
}

long Game_K::AddGamePlayer(long playerId, const Name_K& name, long teamId) {
  // Player ids count from 1 and slots from 0, so player 1 takes slot 0. An id outside the slots,
  // or one whose slot has a mover already, is refused with 0. Team ids are shifted by one in the
  // same way below.
  const long slot = playerId - 1;
  if (!InSlots(slot) || movers_[slot].IsValid()) return 0;
  SystemDatas_K* sd = gData.SystemDatas;
  Node_K* source = sd ? sd->GetObjectByName(name, 0).GetPtr() : nullptr;
  if (!source) return 0;
  Node_KHdl cloneHdl;
  source->Clone(cloneHdl, true);
  Node_K* clone = cloneHdl.GetPtr();
  if (!clone) return 0;
  char cloneName[32];
  std::snprintf(cloneName, sizeof cloneName, "PLAYER%02ld", playerId);
  // The clone gets a name of its own, PLAYER01 for player 1, in place of the model's name.
  clone->SetName(Name_K(cloneName), true);
  if (Node_K* root = WorldRoot()) {
    root->AddSon(cloneHdl, false, true);
    root->Update();
  }
  // There are three outcomes. An agent class named like the object and derived from LodAgent_K
  // gets the player, team and input ids. Any other agent of that name gets only the node. When the
  // name gives no agent at all, a plain LodAgent_K stands in and its manipulators are declared
  // here.
  Agent_KHdl agent = TryNewAgent(name);
  if (auto* lod = dynamic_cast<LodAgent_K*>(agent.GetPtr())) {
    lod->UseNode(cloneHdl);
    lod->SetPlayerId(slot);
    lod->SetTeamId(teamId - 1);
    lod->SetInputId(slot);
    // An agent of the player's own class declares its mover when it registers.
    movers_[slot] = lod->GetMover();
  } else if (Agent_K* own = agent.GetPtr()) {
    own->UseNode(cloneHdl);
  } else {
    agent = TryNewAgent(Name_K("LodAgent_K"));
    auto* lod = dynamic_cast<LodAgent_K*>(agent.GetPtr());
    if (!lod) {
      Console_K::PrintErrorString(0, "Game_K: no agent can be made for player %ld of game %s", playerId, name_);
      // The clone already hangs under the world root, so it is taken out again and the slot stays
      // empty.
      clone->Remove(false, false);
      return 0;
    }
    // The flags go after the node is taken, so that the stand-in keeps the
    // animation player it declares below.
    lod->UseNode(cloneHdl);
    lod->classFlags &= ~kFallbackPlayerCleared;
    lod->SetPlayerId(slot);
    lod->SetTeamId(teamId - 1);
    lod->SetInputId(slot);
    DeclarePlayerManipulators(slot, lod->GetPlayAnim(), lod->GetMover());
  }
  // The slot must hold the agent before SetPlayerLocated, which reads player and mover from it.
  // The result is not used: in a world without the plot node the player is still added, only not
  // moved.
  players_[slot] = agent;
  SetPlayerLocated(slot, playerId, -1);
  Game_KHdl self(GetHandle());
  agent.GetPtr()->RegisterWithGame(self);
  // Done after registration because an agent of the player's own class may declare its mover only
  // then. The mover learns its camera here and the camera its mover just below.
  if (LodMove_K* m = movers_[slot].GetPtr()) {
    m->SetNodeObject(cloneHdl, 0);
    m->SetCameraAgent(cameras_[slot]);
  }
  if (CameraAgent_K* c = cameras_[slot].GetPtr()) c->SetLodMove(movers_[slot]);
  return 1;
}

long Game_K::SetPlayerLocated(long slot, long plotId, long variant) {
  // Returns 0, with the player left where it is, for a slot out of range or a plot the world
  // lacks. A missing start base is no failure: the player then keeps its present rotation.
  if (!InSlots(slot)) return 0;
  char plotName[300];
  std::snprintf(plotName, sizeof plotName, "Plot%ld%s", plotId, m_AddStartBaseName.Get());
  char baseName[300];
  if (variant == -1)
    std::snprintf(baseName, sizeof baseName, "Start_Base%s", m_AddStartBaseName.Get());
  else
    std::snprintf(baseName, sizeof baseName, "Start_Base%ld%s", variant, m_AddStartBaseName.Get());
  Node_K* plot = WorldNode(plotName).GetPtr();
  if (!plot) return 0;
  const Node_K* base = WorldNode(baseName).GetPtr();
  const Vec3f p = plot->GetWorldTranslation();
  const Vec3f pos(p.x, p.y + 0.05f, p.z);
  Agent_K* player = players_[slot].GetPtr();
  const Node_K* playerNode = player ? player->GetNode().GetPtr() : nullptr;
  Quat rot = playerNode ? playerNode->GetRotInWorld() : Quat{0, 0, 0, 1};
  if (base) {
    const Vec3f f = base->GetWorldTranslation();
    // Turns the player about the vertical axis to face the start base. A base straight along +z
    // gives angle 0 and one along +x gives 90 degrees. The quaternion takes half the angle, so 90
    // degrees becomes about {0, 0.707, 0, 0.707}.
    const float a = O_Atan2(f.x - pos.x, f.z - pos.z);
    Vec2f sc;
    O_SinCos(sc, a * 0.5f);
    rot = Quat{0, sc.x, 0, sc.y};
  }
  LodMove_K* mover = movers_[slot].GetPtr();
  if (!mover) {
    // A player agent of its own class without a mover: its node is placed.
    if (Node_K* n = player ? player->GetNode().GetPtr() : nullptr) {
      n->SetFromWorldTransRot(pos, rot);
      n->Changed();
      n->Update();
    }
    return 1;
  }
  mover->SetAtGroundAndRot(world_, pos, rot, 0.15f, 10.0f);
  mover->SetNodeObject(mover->GetNode(0), 0);
  return 1;
}

void Game_K::RemoveGamePlayer(long slot, bool checkHandles) {
  if (!InSlots(slot)) return;
  if (Agent_K* p = players_[slot].GetPtr()) p->Suspend();
  if (CameraAgent_K* c = cameras_[slot].GetPtr()) c->Suspend();
  if (players_[slot].IsNull()) return;
  // The mover is dropped from the slot and from the camera before the agent goes, so the camera
  // does not follow a player that is leaving. An empty mover also lets AddGamePlayer use the slot
  // again.
  movers_[slot] = LodMove_KHdl();
  LodMove_KHdl none;
  if (CameraAgent_K* c = cameras_[slot].GetPtr()) c->SetLodMove(none);
  DeleteAgentOfSystemObject(players_[slot]);
  // Run last, when the slot no longer refers to the player, so that the handle check does not find
  // it in use here.
  if (checkHandles && gData.ClassMgr) gData.ClassMgr->CheckHandles();
}

void Game_K::ActivatePlayer(long slot) {
  if (!InSlots(slot)) return;
  // For a game that is not shown this is -1, and player and camera are both told so.
  const long vp = SlotViewport(slot, GetFirstVp(), GetNbVp());
  if (Agent_K* p = players_[slot].GetPtr()) {
    p->Restore();
    if (auto* lod = dynamic_cast<LodAgent_K*>(p)) lod->SetViewportId(vp);
  }
  if (CameraAgent_K* c = cameras_[slot].GetPtr()) {
    c->SetViewport(vp);
    c->Restore();
  }
}

void Game_K::DeactivatePlayer(long slot) {
  if (!InSlots(slot)) return;
  if (Agent_K* p = players_[slot].GetPtr()) p->Suspend();
  if (CameraAgent_K* c = cameras_[slot].GetPtr()) c->Suspend();
}

void Game_K::SuspendVpCamera(long vp) {
  // Goes by the viewport that each camera holds, so when slots have wrapped round, all the cameras
  // sharing vp are suspended.
  for (long i = 0; i < playerCount_; ++i)
    if (CameraAgent_K* c = cameras_[i].GetPtr())
      if (c->GetViewport() == vp) c->Suspend();
}

void Game_K::RestoreVpCamera(long vp) {
  // Goes by the slot, unlike SuspendVpCamera: with the first viewport 2, viewport 3 belongs to
  // slot 1. This is the slot whose camera Restore puts there, so cameras of wrapped slots stay
  // suspended.
  const long slot = vp - GetFirstVp();
  if (!InSlots(slot)) return;
  if (Viewport_K* v = gData.MainRdr ? gData.MainRdr->GetViewport(vp) : nullptr) {
    // Camera and world are bound again because the viewport may have been given others in the
    // meantime.
    v->SetCamera(cameraNodes_[slot]);
    v->SetWorld(world_);
  }
  if (CameraAgent_K* c = cameras_[slot].GetPtr()) c->Restore();
}

bool Game_K::GetPlayerPos(Vec3f& out, long slot) const {
  // On false, out keeps the value the caller gave it.
  if (!InSlots(slot)) return false;
  const Agent_K* p = players_[slot].GetPtr();
  const Node_K* n = p ? p->GetNode().GetPtr() : nullptr;
  if (!n) return false;
  out = n->GetWorldTranslation();
  return true;
}

long Game_K::GetPlayerId(const Agent_KHdl& agent) const {
  // Without this test a null handle would match the first empty slot. The result is the slot,
  // counted from 0, so the agent added as player 1 gives 0.
  if (agent.IsNull()) return -1;
  return IndexOf(players_, agent);
}

void Game_K::DeclarePlayerManipulators(long slot, const PlayAnim_KHdl& anim, const LodMove_KHdl& mover) {
  if (!InSlots(slot)) return;
  // AddGamePlayer reads this entry after registration to link mover and camera. The player's mover
  // and animation go to the registry alone, not to the object games.
  movers_[slot] = mover;
  if (ObjectsGame_K* r = Registry()) {
    r->AddGamePlayerObject(ObjectMove_KHdl(mover));
    r->AddGamePlayAnim(anim);
  }
}

void Game_K::DeclareObjectManipulator(const ObjectMove_KHdl& mover) {
  if (ObjectsGame_K* r = Registry()) r->AddGameObject(mover);
  // Object movers are passed on to the object games as well; the nodes, animations and particles
  // below go to the registry only.
  ForEachObjectGame([&](ObjectGame_K& o) { o.AddGameObject(mover); });
}

void Game_K::UnDeclareObjectManipulator(const ObjectMove_KHdl& mover) {
  if (ObjectsGame_K* r = Registry()) r->RemoveGameObject(mover);
  ForEachObjectGame([&](ObjectGame_K& o) { o.RemoveGameObject(mover); });
}

void Game_K::DeclareNodeManipulator(const Node_KHdl& node) {
  if (ObjectsGame_K* r = Registry()) r->AddGameNode(node);
}
void Game_K::UnDeclareNodeManipulator(const Node_KHdl& node) {
  if (ObjectsGame_K* r = Registry()) r->RemoveGameNode(node);
}
void Game_K::DeclareSkelManipulator(const PlayAnim_KHdl& anim) {
  if (ObjectsGame_K* r = Registry()) r->AddGamePlayAnim(anim);
}
void Game_K::UnDeclareSkelManipulator(const PlayAnim_KHdl& anim) {
  if (ObjectsGame_K* r = Registry()) r->RemoveGamePlayAnim(anim);
}
void Game_K::DeclareParticlesManipulator(const PlayParticles_KHdl& player) {
  if (ObjectsGame_K* r = Registry()) r->AddGamePlayParticles(player);
}
void Game_K::UnDeclareParticlesManipulator(const PlayParticles_KHdl& player) {
  if (ObjectsGame_K* r = Registry()) r->RemoveGamePlayParticles(player);
}

void Game_K::DeclareObjectGame(const ObjectGame_KHdl& object) {
  if (object.IsNull() || IndexOf(objectGames_, object) >= 0) return;
  objectGames_.Add(object);
  // An object game declared after SetGameWorld would otherwise not learn its game. For one
  // declared earlier, SetGameWorld repeats the call with the same handle.
  if (ObjectGame_K* o = object.GetPtr()) o->SetGame(Game_KHdl(GetHandle()));
}

void Game_K::Stream(const Vec3f& pos, Agent_KHdl agent, int msg) {
  // One request waits at a time: a valid agent replaces the one stored, and an empty agent just
  // tries to deliver what is there.
  if (agent.IsValid()) {
    streamAgent_ = agent;
    streamMessage_ = msg;
    streamPos_ = pos;
  }
  // While the big file is written the request stays stored, and a later call, such as the one from
  // Update, delivers it.
  if (gData.ClassMgr && gData.ClassMgr->IsBigFileWrite()) return;
  if (Agent_K* a = streamAgent_.GetPtr()) {
    a->Receive(streamMessage_, GetHandle(), kNoMsgParam);
    streamAgent_ = Agent_KHdl();
  }
}

// Cut-scenes.

bool Game_K::SetRtcNb(long count) {
  if (count < 0 || count > kMaxRtcSlots) return false;
  return rtcAgents_.SetSize(count);
}

bool Game_K::SetRtc(long slot, const Rtc_KHdl& rtc, const Name_K& className) {
  if (slot < 0 || slot >= rtcAgents_.GetSize()) return false;
  // Only cut-scene agents are made, so a wrong class leaves no stray agent.
  const Name_K rtcAgent("RtcAgent_K");
  if (!gData.ClassMgr || (className != rtcAgent && !gData.ClassMgr->IsObjectInherit(className, rtcAgent)))
    return false;
  const RtcAgent_KHdl agent(TryNewAgent(className));
  RtcAgent_K* a = agent.GetPtr();
  if (!a) return false;
  // The slot is filled and the cut-scene handed over before the agent registers, so both are in
  // place when it does.
  rtcAgents_[slot] = Agent_KHdl(agent);
  a->SetRtc(rtc);
  Game_KHdl self(GetHandle());
  a->RegisterWithGame(self);
  return true;
}

bool Game_K::StartRtc(long slot, long vpOffset) {
  if (slot < 0 || slot >= rtcAgents_.GetSize()) return false;
  RtcAgent_K* a = RtcAgent_KHdl(rtcAgents_[slot]).GetPtr();
  if (!a) return false;
  // The offset counts from the game's first viewport: first 2 and offset 1 give 3. A negative
  // offset means the first viewport itself. A game that is not shown has -1, which without an
  // offset is raised to 0.
  long vp = GetFirstVp();
  if (vpOffset >= 0) vp += vpOffset;
  if (vp < 0) vp = 0;
  if (vp >= kMaxViewports) return false;
  a->Start(vp);
  // The sender is the cut-scene agent and the parameter the viewport it plays on. TO_RTC is left
  // out, so the other cut-scenes are not told.
  SendMessage(TO_PLAYERS | TO_CAMERAS | TO_AGENTS, a->GetHandle(), MSG_RTC_STARTED, static_cast<float>(vp));
  return true;
}

bool Game_K::IsRtcActive(long slot) const {
  auto playing = [&](long i) {
    const RtcAgent_K* a = RtcAgent_KHdl(rtcAgents_[i]).GetPtr();
    return a && a->IsPlaying();
  };
  // A negative slot asks whether any cut-scene plays; a slot past the end answers false.
  if (slot < 0) {
    for (long i = 0; i < rtcAgents_.GetSize(); ++i)
      if (playing(i)) return true;
    return false;
  }
  return slot < rtcAgents_.GetSize() && playing(slot);
}

// Only answers whether the game may be suspended, which it may not while a cut-scene plays; it
// suspends nothing itself.
bool Game_K::TryToSuspend() const { return !IsRtcActive(-1); }

bool Game_K::ShutRtc(long slot) {
  auto shut = [&](long i) {
    const Agent_KHdl agent = rtcAgents_[i];
    if (agent.IsNull()) return false;
    // The cut-scene is ended while its agent still belongs to the game; unregistering follows.
    if (RtcAgent_K* a = RtcAgent_KHdl(agent).GetPtr()) a->Shut();
    UnRegisterFromGame(agent);
    // A stale handle is not found by the unregistering: the slot empties anyway.
    rtcAgents_[i] = Agent_KHdl();
    return true;
  };
  // A negative slot shuts them all and succeeds even when each slot is empty. For a single slot,
  // false means that it was empty or out of range.
  if (slot < 0) {
    for (long i = 0; i < rtcAgents_.GetSize(); ++i) shut(i);
    return true;
  }
  if (slot >= rtcAgents_.GetSize()) return false;
  return shut(slot);
}

void Game_K::SetPersoCameraPos(long slot) {
  LodMove_K* mover = GetMover(slot).GetPtr();
  World_K* w = GetWorldPtr();
  if (!mover || GetCamera(slot).IsNull() || !w || GetFirstVp() < 0) return;
  Renderer_K* rdr = gData.MainRdr;
  Viewport_K* vp = rdr ? rdr->GetViewport(GetFirstVp() + slot) : nullptr;
  // The camera is asked from the viewport, not from cameraNodes_, so the player goes to whatever
  // camera is shown there at the moment.
  const Node_K* camera = vp ? Node_KHdl(vp->GetCamera()).GetPtr() : nullptr;
  Node_K* node = mover->GetNode(0).GetPtr();
  if (!camera || !node) return;
  const Mat3x3& r = camera->GetMatRotInWorld();
  const Vec3f eye = camera->GetWorldTranslation();
  // Row 2 of the rotation serves as the view direction, and the target lies 3 units along it. The
  // search for ground starts 5 above the target and goes 50 down: a level camera at height 10
  // covers heights 15 to -35. When nothing is hit the player stays where it is.
  const Vec3f target(eye.x + 3.0f * r[2][0], eye.y + 3.0f * r[2][1], eye.z + 3.0f * r[2][2]);
  const Segment_K down(Vec3f(target.x, target.y + 5.0f, target.z), Vec3f(0, -1, 0), 50.0f);
  ColLineResult_K hit;
  const uint64_t excluded = (uint64_t{0x2} << 32) | 0x8;
  if (!w->GetCollisionLines(down, hit, 0x2, excluded)) return;
  node->SetFromWorldTrans(Vec3f(hit.point.x, hit.point.y, hit.point.z));
}

// ------------------------------------------------- sub-levels and sub-data

namespace {

constexpr uint8_t kSubLoading = SubWorldData_K::STATE_LOADING;
constexpr uint8_t kSubLoaded = SubWorldData_K::STATE_LOADED;
constexpr uint8_t kSubRemoving = SubWorldData_K::STATE_REMOVING;

// Needs gData.Cons to be set, which holds inside a command but is also required of whoever calls
// RegisterGameCommand.
Console_K& SubCons() { return *gData.Cons; }

bool RefuseSub(const char* why) {
  // Word 0 is the command's own name, so the message shows which command refused. The result is
  // false so that a command can refuse and return in one statement.
  Console_K::PrintErrorString(0, "%s: %s", SubCons().GetParamStr(0), why);
  return false;
}

// The world named by a word and its game; false, with a console message,
// when either is missing.
bool FindWorldAndGame(int word, World_K*& world, Game_K*& game) {
  world = nullptr;
  game = nullptr;
  if (gData.ClassMgr)
    world = World_KHdl(gData.ClassMgr->GetObjectByName(Name_K(SubCons().GetParamStr(word)), Name_K("WORLD_K")))
                .GetPtr();
  if (!world) return RefuseSub("no world of that name is loaded");
  // The game is found through its world. Without a game manager the id is -1, which also keeps the
  // next line from using the null manager.
  const long id = gData.GameMgr ? gData.GameMgr->GetGameIdByWorld(world->GetHandle()) : -1;
  game = id >= 0 ? gData.GameMgr->GetGame(id) : nullptr;
  if (!game) return RefuseSub("the world has no game");
  return true;
}

SubWorld_KHdl FindSubWorld(int word) {
  // Prints nothing when the sub-world is missing, as the commands differ: LoadSubLevel goes on
  // with an empty handle, LoadSubData refuses.
  if (!gData.ClassMgr) return SubWorld_KHdl();
  return SubWorld_KHdl(gData.ClassMgr->GetObjectByName(Name_K(SubCons().GetParamStr(word)), Name_K("SUBWORLD_K")));
}

// A record id word; false, with a console message, when it is no number.
bool IdParam(int word, long& id) {
  if (!SubCons().IsParamFloat(word)) return RefuseSub("the id must be a number");
  // The cast drops any fraction, so 2.7 names record 2.
  id = static_cast<long>(SubCons().GetParamFloat(word));
  return true;
}

// The record of that kind and id, or null.
SubWorldData_K* Record(World_K* world, Game_K* game, long id, long kind) {
  const long i = game->GetSubId(id, kind);
  // Points into the world's own table, so it must not be kept across a change of that table's
  // size.
  return i >= 0 ? &world->GetSubWorlds()[i] : nullptr;
}

// In big-file read mode a removed piece is forgotten, so that the handle
// check can release it.
void ForgetWhenReading(SubWorldData_K& r) {
  if (gData.ClassMgr && gData.ClassMgr->IsBigFileRead()) r.subWorld = SubWorld_KHdl();
}

bool LoadSubLevelCommand() {
  // The count includes the command word, so three arguments make 4.
  if (SubCons().GetNbParam() != 4) return RefuseSub("needs WorldName SubWorldName SubLevelId");
  World_K* world = nullptr;
  Game_K* game = nullptr;
  long id = 0;
  if (!FindWorldAndGame(1, world, game) || !IdParam(3, id)) return false;
  const SubWorld_KHdl sub = FindSubWorld(2);
  game->AddSubLevel(sub, id);
  // The message appears only when both the sub-world and the record exist. AddSubLevel reports
  // nothing back, and the command succeeds in either case.
  if (sub.GetPtr() && game->GetSubId(id, Game_K::SUB_LEVEL) >= 0)
    SubCons().MessageBold("%s: sub-level %ld (%s) of world %s is present", SubCons().GetParamStr(0), id,
                          SubCons().GetParamStr(2), SubCons().GetParamStr(1));
  return true;
}

bool LoadSubDataCommand() {
  if (SubCons().GetNbParam() != 4) return RefuseSub("needs WorldName SubWorldName SubDataId");
  World_K* world = nullptr;
  Game_K* game = nullptr;
  long id = 0;
  if (!FindWorldAndGame(1, world, game) || !IdParam(3, id)) return false;
  const SubWorld_KHdl sub = FindSubWorld(2);
  SubWorld_K* s = sub.GetPtr();
  if (!s) return RefuseSub("no sub-world of that name is loaded");
  SubWorldData_K* r = Record(world, game, id, Game_K::SUB_DATA);
  // A world without such a record has nothing to do, which counts as success. The remove commands
  // treat it the same way.
  if (!r) return true;
  r->subWorld = sub;
  // Loading turns into loaded; the other bits, kSubRemoving among them, stay as they were.
  r->state = static_cast<uint8_t>((r->state & ~kSubLoading) | kSubLoaded);
  s->UnHide(game->GetHandle());
  game->SendMessage(Game_K::TO_STREAMED, Game_K::MSG_SUBDATA_PRESENT, static_cast<float>(id));
  return true;
}

bool RemoveSubDataCommand() {
  Console_K& c = SubCons();
  if (c.GetNbParam() < 3) return RefuseSub("needs WorldName SubDataId [CheckHandles=0=FALSE]");
  World_K* world = nullptr;
  Game_K* game = nullptr;
  long id = 0;
  if (!FindWorldAndGame(1, world, game) || !IdParam(2, id)) return false;
  SubWorldData_K* r = Record(world, game, id, Game_K::SUB_DATA);
  if (!r) return true;
  // kSubLoading is left as it was, whereas RemoveSubLevelCommand clears the whole state.
  r->state = static_cast<uint8_t>(r->state & ~(kSubLoaded | kSubRemoving));
  if (SubWorld_K* s = r->subWorld.GetPtr()) s->Remove(game->GetHandle());
  ForgetWhenReading(*r);
  // The optional last word asks for the handle check when it is a number other than 0. It comes
  // after ForgetWhenReading, so a reference dropped there no longer counts.
  if (c.GetNbParam() >= 4 && c.IsParamFloat(3) && c.GetParamFloat(3) != 0.0f && gData.ClassMgr)
    gData.ClassMgr->CheckHandles();
  return true;
}

bool RemoveSubLevelCommand() {
  if (SubCons().GetNbParam() != 3) return RefuseSub("needs WorldName SubLevelId");
  World_K* world = nullptr;
  Game_K* game = nullptr;
  long id = 0;
  if (!FindWorldAndGame(1, world, game) || !IdParam(2, id)) return false;
  SubWorldData_K* r = Record(world, game, id, Game_K::SUB_LEVEL);
  if (!r) return true;
  r->state = 0;
  if (SubWorld_K* s = r->subWorld.GetPtr()) s->Remove(game->GetHandle());
  ForgetWhenReading(*r);
  return true;
}

}  // namespace

long Game_K::GetSubId(long id, long kind) const {
  World_K* w = GetWorldPtr();
  if (!w) return -1;
  // The result is an index into this table, not an id. The same id may occur once as a sub-level
  // and once as sub-data, so the kind must match too. The stored id is read as a signed 32-bit
  // number, so one with all bits set matches -1.
  DynArray_K<SubWorldData_K, 8>& table = w->GetSubWorlds();
  for (long i = 0; i < table.GetSize(); ++i)
    if (static_cast<long>(table[i].kind) == kind && static_cast<long>(static_cast<int32_t>(table[i].id)) == id)
      return i;
  return -1;
}

void Game_K::AddSubLevel(const SubWorld_KHdl& sub, long id) {
  const long i = GetSubId(id, SUB_LEVEL);
  if (i < 0) return;
  // The world needs no test here, because GetSubId gives -1 without one.
  SubWorldData_K& r = GetWorldPtr()->GetSubWorlds()[i];
  r.subWorld = sub;
  // Both bits are cleared before the sub-world is tested, so a record whose sub-world is missing
  // ends as neither loading nor loaded.
  r.state = static_cast<uint8_t>(r.state & ~(kSubLoading | kSubLoaded));
  SubWorld_K* s = sub.GetPtr();
  if (!s) return;
  r.state |= kSubLoaded;
  const Game_KHdl self(GetHandle());
  // Shown first, so that the script manager and the agents told below find the sub-level in place.
  s->UnHide(self);
  if (gData.ScriptMgr) gData.ScriptMgr->StreamDone(self, i);
  // The parameter is the index in the table, unlike the sub-data message, which carries the id.
  SendMessage(TO_STREAMED, MSG_SUBLEVEL_PRESENT, static_cast<float>(i));
}

long Game_K::GetSubLevelId(const Vec3f& pos, DynArray_K<long>& indices, DynArray_K<long>& ids, bool) {
  // The two lists are filled in step: ids[k] belongs to the entry at indices[k], and the result is
  // their common length. Whatever the caller left in them is dropped, even when there is no world.
  indices.Flush();
  ids.Flush();
  World_K* w = GetWorldPtr();
  if (!w) return 0;
  DynArray_K<SubWorldData_K, 8>& table = w->GetSubWorlds();
  const long n = table.GetSize();
  // Indices come from level data: those outside the table are passed over.
  BitArray_K excluded;
  excluded.SetSize(n);
  for (long i = 0; i < n; ++i) {
    // Only entries that are loading or loaded keep others out. The exclusion is applied in the
    // position search alone, not to forced or linked entries.
    if (!(table[i].state & (kSubLoading | kSubLoaded))) continue;
    const DynArray_K<long>& ex = table[i].excludes;
    for (long k = 0; k < ex.GetSize(); ++k)
      if (ex[k] >= 0 && ex[k] < n) excluded.SetBit(ex[k]);
  }
  // Links are followed one step: an entry brings in those it links to, but not the links of those.
  auto take = [&](long i) {
    indices.Add(i);
    const DynArray_K<long>& linked = table[i].linked;
    for (long k = 0; k < linked.GetSize(); ++k)
      if (linked[k] >= 0 && linked[k] < n) indices.Add(linked[k]);
  };
  if (forcedSubLevels_.GetSize() > 0) {
    // A forced list stands in for the position test.
    for (long k = 0; k < forcedSubLevels_.GetSize(); ++k)
      if (forcedSubLevels_[k] >= 0 && forcedSubLevels_[k] < n) take(forcedSubLevels_[k]);
  } else {
    // The range is tested on the ground plane, so height plays no part. The first sub-level in
    // table order that contains the point is taken, and the search stops there.
    const Vec2f at(pos.x, pos.z);
    for (long i = 0; i < n; ++i) {
      if (static_cast<long>(table[i].kind) != SUB_LEVEL || excluded.GetBit(i) || !table[i].range.Inside(at)) continue;
      take(i);
      break;
    }
  }
  // Ascending without repeats.
  long count = indices.GetSize();
  // An insertion sort, followed by a pass that drops repeats in place. Taking entry 4 with links
  // 2, 4 and 7 gives 4, 2, 4, 7, then 2, 4, 4, 7 and finally 2, 4, 7.
  for (long a = 1; a < count; ++a)
    for (long b = a; b > 0 && indices[b - 1] > indices[b]; --b) std::swap(indices[b - 1], indices[b]);
  long kept = 0;
  for (long k = 0; k < count; ++k)
    if (kept == 0 || indices[kept - 1] != indices[k]) indices[kept++] = indices[k];
  indices.SetSize(kept);
  for (long k = 0; k < kept; ++k) ids.Add(static_cast<int32_t>(table[indices[k]].id));
  return kept;
}

void Game_K::RegisterGameCommand() {
  Console_K& c = SubCons();
  c.AddCommand("LoadSubLevel", LoadSubLevelCommand, " WorldName SubWorldName SubLevelId");
  c.AddCommand("LoadSubData", LoadSubDataCommand, " WorldName SubWorldName SubDataId");
  c.AddCommand("RemoveSubData", RemoveSubDataCommand, " WorldName SubDataId [CheckHandles=0=FALSE]");
  c.AddCommand("RemoveSubLevel", RemoveSubLevelCommand, " WorldName SubLevelId");
}
