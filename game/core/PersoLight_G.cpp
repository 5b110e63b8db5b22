/*
 * Lights characters from a fixed pool of omni light pairs. GameActivated builds the pairs and
 * hangs them under the root of the game's world, Update puts them out and deals them again to the
 * characters present, and GameRemoved takes them back out. Flag bits on lights and objects tie a
 * pair to its character. Light volumes are a second source: tagged level objects take theirs on
 * activation, cut-scene characters during Update.
 */
#include "game/core/PersoLight_G.h"

#include <cmath>

#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/CameraEngine_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"
#include "game/core/ExtScript_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/WorldServices_G.h"

uint8_t b_NoBackOmniInRtc = 0;

namespace {
constexpr uint32_t kOmniCleared = 0x2000000 | 0x800000 | 0x1000000;
constexpr float kReach = 7.0f;
constexpr float kVolumeProbeRadius = 0.5f;

Vec3f Normalised(const Vec3f& v) {
  const float n2 = v.GetNorm2();
  // A zero vector comes back as zero instead of being divided by its length.
  return n2 > 0.0f ? v * (1.0f / std::sqrt(n2)) : Vec3f(0, 0, 0);
}

void Place(Node_K* node, const Vec3f& at) {
  node->SetFromWorldTrans(at);
  node->Changed();
  node->Update();
}

// Player 0 of the first game, as the script manager answers it.
Agent_K* MainPlayer0() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gCore->ScriptMgr);
  return sm ? dynamic_cast<Agent_K*>(sm->GetMainPlayer(0)) : nullptr;
}

// The volume's light on the node: its light data, and the node's light.
void LightFromVolume(Node_K* node, const Vec3f& at, float rate) {
  World_K* world = gCore->WorldMgr ? gCore->WorldMgr->GetWorld(node->GetWorldId()) : nullptr;
  const FoundLightVolume_G found = WorldServices_G::Get().FindLightVolume(world, Sphere_K(at, kVolumeProbeRadius));
  // Outside a light volume the node keeps the light it had.
  if (!found.volume) return;
  EXT_SetVolumeLight(node, found.volume, rate);
  if (found.light) node->SetLight(found.light);
}

bool NoBackOmniInRtc() {
  b_NoBackOmniInRtc = !b_NoBackOmniInRtc;
  return true;
}
}  // namespace

void PersoLight_G::RegisterCommands() { SetGameCommandHandler_G("NoBackOmniInRtc", NoBackOmniInRtc); }

BaseObject_K* PersoLight_G::NewObject() { return NewObjectOf<PersoLight_G>(); }

PersoLight_G::~PersoLight_G() { volumeLit_.Flush(); }

void PersoLight_G::Init() {
  Manipulator_K::Init();
  game_ = Game_KHdl();
  SetGroup(ag_last_group);
}

bool PersoLight_G::MarkHandles() {
  if (!Manipulator_K::MarkHandles()) return false;
  if (ClassManager_K* cm = gCore->ClassMgr) {
    for (auto& slot : slots_)
      for (PersoOmni& o : slot) {
        cm->MarkHandles(o.omni);
        cm->MarkHandles(o.node);
      }
    cm->MarkHandles(game_);
  }
  return true;
}

Omni_K* PersoLight_G::GetOmniPtr(long slot, OMNI_TYPE type) const {
  // Only the slot is checked; the type has to be one of the two OMNI_TYPE values.
  if (slot < 0 || slot >= kNbSlots) return nullptr;
  return dynamic_cast<Omni_K*>(ResolveHandle_K(slots_[slot][type].omni));
}

void PersoLight_G::CreateOmni(const Game_KHdl& game, PersoOmni& out, OMNI_TYPE type, long slot) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  out.omni = cm->NewObject("Omni_K");
  out.node = cm->NewObject("Node_K");
  auto* omni = dynamic_cast<Omni_K*>(ResolveHandle_K(out.omni));
  Node_K* node = out.node.GetPtr();
  if (!omni || !node) return;
  // A new light starts dark. UseOmni sets this bit when the slot is given to a character.
  omni->DisableFlags(kLit);
  omni->intensity = 1.0f;
  omni->SetEnd(kReach);
  omni->DisableFlags(kOmniCleared);
  omni->EnableFlags(Omni_K::OMNI_FIRST);
  if (type == OMNI_TOP) {
    omni->color = Vec3f(0, 0, 0);
    omni->Changed();
    omni->EnableFlags(kTopLight);
  } else {
    omni->color = Vec3f(0.5f, 0.5f, 0.25f);
    omni->Changed();
    omni->DisableFlags(kTopLight);
  }
  Game_K* g = game.GetPtr();
  World_K* world = g ? g->GetWorldPtr() : nullptr;
  // Without a world root the parent stays null, and GameRemoved then leaves the node where it is.
  out.parent = Node_KHdl();
  if (Node_K* root = world ? world->GetRoot().GetPtr() : nullptr) {
    root->AddSon(out.node, false, true);
    out.parent = world->GetRoot();
  }
  node->SetObject(omni);
  node->Changed();
  // Slot 0 gives 0x200 and slot 9 gives 0x40000, which together fill kAllSlots. An eleventh slot
  // would land on kCharacterBit, so the pool cannot grow without moving the bits.
  omni->EnableFlags(kSlotBit << slot);
  node->Changed();
  node->Update();
}

void PersoLight_G::GameActivated(const Game_KHdl& game) {
  // Every activation makes a new set of lights: the old set leaves its
  // world first.
  GameRemoved();
  game_ = game;
  for (long k = 0; k < kNbSlots; ++k) {
    CreateOmni(game, slots_[k][OMNI_BACK], OMNI_BACK, k);
    CreateOmni(game, slots_[k][OMNI_TOP], OMNI_TOP, k);
  }
  Game_K* g = game.GetPtr();
  World_K* world = g ? g->GetWorldPtr() : nullptr;
  if (Node_K* root = world ? world->GetRoot().GetPtr() : nullptr) {
    NodeArray_K lods;
    root->GetByObjectType(lods, OBJ_TYPE_LOD, false);
    char value[kExtWordSize];
    for (long i = 0; i < lods.GetSize(); ++i) {
      Node_K* node = lods[i].GetPtr();
      if (!node || !EXT_Getparameter(node, "VOLUMELIGHT", value)) continue;
      auto* lod = dynamic_cast<Lod_K*>(node->GetObject());
      const long at = volumeLit_.Add(LodLights{lod, node, node->GetWorldTranslation()});
      // Forced, because the position was recorded just now and the distance test would see no
      // movement. A negative index means nothing was added.
      if (at >= 0) CheckLightForLod(&volumeLit_[at], true);
    }
  }
  // Undone by the Deactivate in GameRemoved.
  Activate();
}

void PersoLight_G::GameRemoved() {
  for (auto& slot : slots_)
    for (PersoOmni& o : slot) {
      Node_K* node = o.node.GetPtr();
      Node_K* parent = o.parent.GetPtr();
      if (node && parent && node->GetParent() == parent) node->Remove(true, false);
      o.node = Node_KHdl();
      o.parent = Node_KHdl();
      o.omni = BaseObject_KHdl();
    }
  // The entries hold plain pointers into the game's world, so they must not outlive it.
  volumeLit_.SetSize(0);
  Deactivate();
}

void PersoLight_G::CheckLightForLod(LodLights* entry, bool force) {
  if (!entry || !entry->node) return;
  const Vec3f now = entry->node->GetWorldTranslation();
  // The limit is a squared distance, so 0.01 means a move of 0.1. The stored position stays as it
  // was on a refusal, so small steps add up: two steps of 0.06 in one direction give 0.0144 and
  // refresh the light.
  if (!force && (now - entry->position).GetNorm2() < 0.01f) return;
  entry->position = now;
  LightFromVolume(entry->node, entry->position, 10.0f);
}

void PersoLight_G::UseOmni(const Vec3f& from, const Vec3f& position, Node_KHdl nodeHdl, long slot) {
  if (slot < 0 || slot >= kNbSlots) return;
  Vec3f dir = position - from;
  // With the eye practically on the character there is no usable direction, and the short vector
  // is left as it is.
  if (dir.GetNorm2() > 1e-6f) dir = Normalised(dir);
  const Vec3f up(0, 1, 0), right(1, 0, 0);
  Vec3f a, b;
  // Builds two axes across the line of sight: a points sideways and b upwards as seen from the
  // eye. For a view along (0,0,1), a is (-1,0,0) and b is (0,1,0), which puts the back light at
  // (-1.8, 3, 1.5) from the character.
  if (std::fabs(dir.y) < 0.995f) {
    a = Normalised(dir ^ up);
    b = Normalised(a ^ dir);
  } else {
    // When the view is almost vertical, its cross product with up nearly vanishes, so the x axis
    // serves as the reference instead.
    b = Normalised(right ^ dir);
    a = Normalised(dir ^ b);
  }
  if (Omni_K* back = GetOmniPtr(slot, OMNI_BACK)) {
    back->EnableFlags(kLit);
    if (Node_K* n = slots_[slot][OMNI_BACK].node.GetPtr()) Place(n, position + b * 3.0f + a * 1.8f + dir * 1.5f);
  }
  if (Omni_K* top = GetOmniPtr(slot, OMNI_TOP)) {
    top->EnableFlags(kLit);
    if (Node_K* n = slots_[slot][OMNI_TOP].node.GetPtr()) Place(n, position + up * 6.0f);
  }
  Node_K* node = nodeHdl.GetPtr();
  if (Object_K* object = node ? node->GetObject() : nullptr) {
    // Setting the whole range first removes what an earlier slot left behind. For slot 2 the
    // object gets 0x7FE00 and loses 0x800, which leaves 0x7F600: the bits of the other nine slots.
    object->EnableFlags(kAllSlots);
    object->DisableFlags((kSlotBit << slot) | kCharacterBit);
  }
}

void PersoLight_G::Update(float dt) {
  if (!gData.GameMgr || gData.GameMgr->GetGameCount() == 0) return;
  Game_K* game = game_.GetPtr();
  CameraAgent_K* agent = game ? game->GetCamera(0).GetPtr() : nullptr;
  auto* engine = agent ? dynamic_cast<CameraEngine_K*>(Manipulator_KHdl(agent->GetCameraManipulator(-1)).GetPtr()) : nullptr;
  Node_K* cameraNode = engine ? engine->GetCameraNode().GetPtr() : nullptr;
  // A camera node exists only if the game and the engine were found, so both can be used from here
  // on without another test.
  if (!cameraNode || engine->GetViewport() < 0) return;
  const Vec3f eye = cameraNode->GetWorldTranslation();

  // The number of characters changes from frame to frame, so the pool goes dark first and only the
  // slots dealt below are lit again.
  for (auto& slot : slots_)
    for (PersoOmni& o : slot)
      if (auto* omni = dynamic_cast<Omni_K*>(ResolveHandle_K(o.omni))) omni->DisableFlags(kLit);
  // Tested after the lights went out, so that setting the switch really darkens them. It also
  // skips the volume light of the cut-scene characters.
  if (b_NoBackOmniInRtc) return;

  // Counts the slots dealt and so names the next free one. The player takes slot 0, leaving nine
  // for the cut-scenes; without a player, their characters start at slot 0.
  long count = 0;
  if (Agent_K* player = MainPlayer0())
    if (Node_K* node = player->GetNode().GetPtr()) {
      UseOmni(eye, node->GetWorldTranslation(), node->GetNodeHdl(), 0);
      count = 1;
    }

  for (long s = 0; s < game->GetRtcNb(); ++s) {
    auto* rtcAgent = dynamic_cast<RtcAgent_K*>(game->GetRtcAgent(s).GetPtr());
    RtcPlayer_K* player = rtcAgent ? rtcAgent->GetPlayer() : nullptr;
    Rtc_K* rtc = rtcAgent ? rtcAgent->GetRtcName() : nullptr;
    if (!player || !rtc) continue;
    // During the first 0.1 seconds of a cut-scene the rate is the 10.0 that CheckLightForLod also
    // uses; after that it is the frame time.
    const float rate = player->GetCurTime() < 0.1f ? 10.0f : dt;
    const Rtc_K::Persos& persos = rtc->GetPersos();
    for (long p = 0; p < persos.GetSize(); ++p) {
      Node_K* node = player->GetNode(persos[p].nodeIndex).GetPtr();
      Object_K* object = node ? node->GetObject() : nullptr;
      // The static_cast to Lod_K below relies on this type test.
      if (!object || object->GetType() != OBJ_TYPE_LOD) continue;
      object->EnableFlags(Object_K::OF_LOD_DRAWING);
      Vec3f position = node->GetWorldTranslation();
      char value[kExtWordSize];
      Sphere_K shadow;
      // The slot count is tested first, so UseOmni is not reached once the pool is used up. A
      // character that fails one of these tests gets no pair but still takes the volume light,
      // probed at its node instead of the centre of its shadow sphere.
      if (count < kNbSlots && !EXT_Getparameter(node, "NOPERSOLIGHT", value) &&
          static_cast<Lod_K*>(object)->GetWorldShadowSphere(node, shadow)) {
        position = shadow.center;
        UseOmni(eye, position, node->GetNodeHdl(), count);
        ++count;
      }
      LightFromVolume(node, position, rate);
    }
  }
}
