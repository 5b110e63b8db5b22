/*
 * Lets the creatures' actions break level objects and bring out the pieces kept hidden beneath
 * them. Registration hides the pieces, reads the keyword lines and fixes the action sphere in
 * world space. CollisionWithPlayer then builds a segment from the main player and offers it to
 * each listed breakable's TestBreak, which calls Break when its conditions hold. The shared list
 * drives these tests and the index lookups, and the active flag, set through ActiveThisBreak, can
 * hold a breakable back.
 */
#include "game/objects/agents/IT_Break.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/agents/MovingAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/objects/agents/ObjectKeywords_G.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/CreaturesMove_G.h"

ObjectList_G<IT_Break> IT_Break::instances;

namespace {

// What the line of sight of "TESTCOL" meets.
constexpr uint64_t kSightWanted = 0x7E100000002ull;
constexpr float kPlayerRaise = 0.25f;

struct Keyword {
  const char* word;
  unsigned long bit;
};
// Several words may share a bit: SMASH counts as STOMP and DASH as TACLE, so the code behind sees
// no difference between them.
constexpr Keyword kActions[] = {
    {"STOMP", IT_Break::STOMP},   {"SMASH", IT_Break::STOMP},  {"SPIN", IT_Break::SPIN},
    {"TACLE", IT_Break::TACLE},   {"DASH", IT_Break::TACLE},   {"JUMP", IT_Break::JUMP},
    {"STONE", IT_Break::STONE},   {"BATON", IT_Break::STICK},  {"BOMB", IT_Break::BOMB},
    {"BREAK_HITCALLBACK", IT_Break::HITCALLBACK},              {"CHARGE", IT_Break::CHARGE},
    {"ACTION", IT_Break::ACTION}, {"PUNCH", IT_Break::PUNCH},  {"TESTCOL", IT_Break::TESTCOL},
};


// Hides the node's sons and leaves the node itself as it is.
void HideSubtrees(Node_K& node) {
  for (Node_K* son = node.GetHeadSon(); son; son = son->GetNext()) son->Hide(true);
}

// Replaces the whole default colour with white at this alpha; a node without object data is left
// alone.
void SetAlpha(Node_K& node, float alpha) {
  if (ObjectDatas_K* datas = node.GetObjectDatas()) datas->SetDfltColor(Color(1, 1, 1, alpha));
}

}  // namespace

// Leaving the list here keeps the static loops from reaching a deleted breakable.
IT_Break::~IT_Break() { instances.Remove(this); }

void IT_Break::RegisterWithGame(Game_KHdl& game) {
  Agent_K::RegisterWithGame(game);
  Node_K* node = GetNode().GetPtr();
  if (!node) return;
  // A breakable already listed keeps its state: registering it again neither hides its pieces nor
  // reads its lines a second time.
  if (instances.IndexOf(this) >= 0) return;
  HideSubtrees(*node);
  active = true;
  ReadSettings(*node);
  instances.Add(this);
  // Comes after ReadSettings because the inactive look depends on the HIDDEN keyword read there.
  if (needsActivation) ActiveThisBreak(false);
  // Its sphere "ACTION", else the node's bounding sphere.
  actionSphere = node->GetWorldSphere();
  long cursor = 0;
  // The named sphere is stored in the node's own space, so its centre goes through the world
  // matrix; its radius is taken over unscaled.
  auto* lod = dynamic_cast<Lod_K*>(node->GetObject());
  if (const SphereCol_K* s = lod ? lod->ItSphere(cursor, Name_K("ACTION")) : nullptr)
    actionSphere = Sphere_K(node->GetWorldMatrix().TransformPoint(s->sphere.center), s->sphere.radius);
}

bool IT_Break::ReadSettings(Node_K& node) {
  // Back to the defaults first, so that reading again does not add to the flags of an earlier
  // reading.
  actionFlags = 0;
  hidden = needsActivation = saved = false;
  radiusFactor = 1.0f;
  bool good = true;
  // ReadLine stands before "&& good" so that the lines after a bad one are still read.
  object_keywords_g::ForEachObjectThenNodeLine(
      node, [&](object_keywords_g::Words& w) { good = ReadLine(w, node.GetDebugName()) && good; });
  return good;
}

bool IT_Break::ReadLine(object_keywords_g::Words& w, const char* name) {
  bool good = true;
  const auto is = [&w](const char* keyword) { return strcasecmp(w[0], keyword) == 0; };
  // Action lines add up: STOMP on one line and SPIN on another give 0x3. The loop does not stop at
  // a match, and the settings below are tested for the same word.
  for (const Keyword& k : kActions)
    if (is(k.word)) actionFlags |= k.bit;
  if (is("NEEDACTIVATION")) {
    needsActivation = true;
  } else if (is("HIDDEN")) {
    hidden = true;
  } else if (is("NEEDSAVE")) {
    saved = true;
  } else if (is("DONTNEEDSAVE")) {
    // Of several NEEDSAVE and DONTNEEDSAVE lines, the last one read decides.
    saved = false;
  } else if (is("COEFRAYON")) {
    char* end = nullptr;
    const float v = std::strtof(w[1], &end);
    // An end pointer still at the start means that no digits were taken. A valid 1.5 turns a
    // sphere of radius 2 into one of 3 in GetActionSphere.
    if (end == w[1] || !std::isfinite(v)) {
      ConsoleSink_K::PrintErrorString(0, "Breakable %s: COEFRAYON \"%s\" is no number: the default is kept", name,
                                      w[1]);
      good = false;
    } else {
      radiusFactor = v;
    }
  }
  return good;
}

void IT_Break::Reset() {
  Agent_K::Reset();
  Node_K* node = GetNode().GetPtr();
  if (!node) return;
  node->UnHide(false);
  for (Node_K* son = node->GetHeadSon(); son; son = son->GetNext()) son->Hide(false);
}

long IT_Break::GetAgentCount() { return static_cast<long>(instances.GetSize()); }

IT_Break* IT_Break::GetIndAgent(unsigned long index) { return instances.Get(index); }

long IT_Break::GetIdFromBreak(const Node_K* node) { return instances.IndexOfNode(node); }

// The breakables' second reset comes with their whole reset (effects,
// pieces, the saved break): until then the game's own reset is theirs.
void IT_Break::ResetAll() {}

Sphere_K IT_Break::GetActionSphere() const { return Sphere_K(actionSphere.center, actionSphere.radius * radiusFactor); }

bool IT_Break::CollisionWithPlayer(unsigned long action, const Vec3f& offset) {
  if (instances.GetSize() == 0) return false;
  // The first listed breakable supplies the game, and through it the player, for the whole test.
  const Game_K* game = instances.Get(0)->GetGame().GetPtr();
  const auto* player = game ? dynamic_cast<MovingAgent_K*>(game->GetPlayer(0).GetPtr()) : nullptr;
  auto* mover = player ? dynamic_cast<CreaturesMove_G*>(player->GetObjectMove().GetPtr()) : nullptr;
  if (!mover) return false;
  const Vec3f start = mover->GetPos(0) + VEC3F_UP * kPlayerRaise;
  const Segment_K segment(start, start + offset);
  // TestBreak is called ahead of "|| broke" below, so a break already made does not short-circuit
  // the remaining tests.
  bool broke = false;
  // Every breakable the action reaches breaks.
  for (IT_Break* b : instances) broke = b->TestBreak(action, segment, mover) || broke;
  return broke;
}

// The cheap refusals come first: the action bits, the node's visibility, then the sphere. The line
// through the world is cast only for a TESTCOL breakable that passed them all.
bool IT_Break::TestBreak(unsigned long action, const Segment_K& segment, CreaturesMove_G* mover) {
  if (!(actionFlags & action)) return false;
  Node_K* node = GetNode().GetPtr();
  if (!node || (node->GetFlag() & Node_K::NF_HIDDEN)) return false;
  const Sphere_K sphere = GetActionSphere();
  // A zero or negative COEFRAYON yields a radius that fails here, so no hit can break such an
  // object.
  if (!(sphere.radius > 0.0f) || !SegmentVsSphere(segment, sphere) || !active) return false;
  if ((actionFlags & TESTCOL) && mover) {
    Node_K* own = mover->NodePtr();
    World_K* world = own && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(own->GetWorldId()) : nullptr;
    if (!world) return false;
    ColLineResult_K hit;
    // The segment starts at the creature itself, so its own collision is switched off for the
    // cast. The result is kept in a variable so that collision is back on before either return.
    mover->CollisionOff();
    // Meeting something is not enough: the node hit has to be this breakable's own, or another
    // object stands in between.
    const bool seen = world->GetCollisionLines(segment, hit, kSightWanted, 0) && hit.node == node;
    mover->CollisionOn();
    if (!seen) return false;
  }
  Break(false);
  return true;
}

void IT_Break::Break(bool) {
  Node_K* node = GetNode().GetPtr();
  if (!node) return;
  // The HIDE line is what takes the node out of sight. TestBreak refuses hidden nodes, so it also
  // ends further hits on the object.
  object_keywords_g::ForEachObjectThenNodeLine(*node, [&](object_keywords_g::Words& w) {
    if (strcasecmp(w[0], "HIDE") == 0) node->Hide(false);
  });
  // The pieces hidden under it come out.
  for (Node_K* son = node->GetHeadSon(); son; son = son->GetNext()) son->UnHide(true);
}

// Inactive has two looks. A HIDDEN breakable disappears altogether; any other stays visible at
// alpha 0.3 without collision, its pieces hidden. The active flag is set even without a node, and
// TestBreak reads it.
void IT_Break::ActiveThisBreak(bool on) {
  Node_K* node = GetNode().GetPtr();
  if (node && hidden) {
    if (on)
      node->UnHide(false);
    else
      node->Hide(true);
  } else if (node) {
    if (on) {
      node->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
      node->UnHide(false);
      SetAlpha(*node, 1.0f);
    } else {
      node->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);
      HideSubtrees(*node);
      node->UnHide(false);
      SetAlpha(*node, 0.3f);
    }
  }
  active = on;
}

ABC_CategoryList IT_Break::categories;
BaseObject_K* IT_Break::NewObject() { return NewObjectOf<IT_Break>(); }
void IT_Break::InitClass() {
  Agent_K::InitClass();
  // The class is declared on a temporary instance; it declares no behaviour
  // of its own, and leaves no trace in the class's list.
  IT_Break declared;
}

void IT_Break::FlushInstances() { instances.Flush(); }
