/*
 * Turns spline nodes with a WANDERING keyword line into records of what happens at each end of the
 * walkway, and keeps them in one list. SharedDataInit stores the game before it parses, because
 * ReadNode looks up the following splines by name in that game's world. ParseHierarchy walks the
 * tree and hands each node to ReadNode, which either appends a record or, with `remove`, takes one
 * out.
 */
#include "game/objects/services/WanderingPath_G.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/DynPtrArray_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/World_K.h"
#include "game/core/ExtScript_G.h"

BaseObject_K* WanderingPath_G::NewObject() { return NewObjectOf<WanderingPath_G>(); }

WanderingPath_G::~WanderingPath_G() { Minimize(); }

void WanderingPath_G::SharedDataInit(const Game_KHdl& game) {
  game_ = game;
  const Game_K* g = game.GetPtr();
  const World_K* world = g ? g->GetWorldPtr() : nullptr;
  if (world) ParseHierarchy(world->GetRoot(), false);
}

void WanderingPath_G::Minimize() { splines_.Flush(); }

void WanderingPath_G::ParseHierarchy(const Node_KHdl& root, bool remove) {
  const Node_K* top = root.GetPtr();
  if (!top) return;
  // Brothers in a row; the sons met wait on the stack.
  DynPtrArray_K<Node_K*, 32> waiting;
  if (Node_K* son = top->GetHeadSon()) waiting.Add(son);
  while (waiting.GetSize() > 0) {
    Node_K* first = waiting[waiting.GetSize() - 1];
    waiting.SetSize(waiting.GetSize() - 1);
    for (Node_K* n = first; n; n = n->GetNext()) {
      ReadNode(*n, remove);
      if (Node_K* son = n->GetHeadSon()) waiting.Add(son);
    }
  }
}

void WanderingPath_G::ReadNode(Node_K& node, bool remove) {
  Object_K* object = node.GetObject();
  UserDefine_K* text = node.GetUserDefine();
  if (!object || object->GetType() != OBJ_TYPE_SPLINE || !text) return;
  const Game_K* game = game_.GetPtr();
  const World_K* world = game ? game->GetWorldPtr() : nullptr;
  WanderingSpline_G record;
  // 0 the start, 1 the end; -1 before either.
  int section = -1;
  char line[1024];
  char w[5][kExtWordSize];
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    // The copy is limited to 1023 characters to leave room for the closing zero.
    const unsigned long size = length < sizeof line - 1 ? length : sizeof line - 1;
    std::memcpy(line, l, size);
    line[size] = 0;
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    const auto is = [&w](const char* keyword) { return strcasecmp(w[0], keyword) == 0; };
    if (is("WANDERING")) {
      // The handle doubles as the mark that WANDERING was seen, tested after the loop, so that
      // line may stand anywhere among the others.
      record.spline = node.GetNodeHdl();
    } else if (remove) {
      // Removal needs only the node's handle, so the settings of the ends are not read.
      continue;
    } else if (is("START") || is("END")) {
      section = is("END") ? 1 : 0;
    } else if (section < 0) {
      // Settings ahead of the first START or END belong to neither end and would index the arrays
      // at -1.
      continue;
    } else if (is("ANIM")) {
      record.anims[section] = std::atoi(w[1]);
    } else if (is("WAIT")) {
      const float t = static_cast<float>(std::atof(w[1]));
      // atof yields 0 for text that is no number, so this test stops only values such as "inf" and
      // "nan", and the wait then keeps its default.
      if (std::isfinite(t))
        record.waits[section] = t;
      else
        ConsoleSink_K::PrintErrorString(0, "WanderingPath_G %s: WAIT %s is no number", node.GetDebugName(), w[1]);
    } else if (is("SPLINE")) {
      WanderingNextSpline_G next;
      if (world) next.spline = world->GetNodeByName(Name_K(w[1]));
      // A missing or non-finite probability is stored as -1, which keeps it apart from a written 0
      // until NormalizeProba sees the list.
      const float p = w[2][0] ? static_cast<float>(std::atof(w[2])) : -1.0f;
      next.probability = std::isfinite(p) ? p : -1.0f;
      (section == 1 ? record.endNext : record.startNext).Add(next);
    }
    // The mission gates ("WAIT_M_WON", "WAIT_M_OPEN") name missions that the
    // condition service resolves; until it does, a gate holds nothing.
  }
  if (!record.spline.IsValid()) return;
  if (remove) {
    for (long i = 0; i < splines_.GetSize(); ++i)
      if (splines_[i].spline == record.spline) {
        // Returning at once keeps the loop from going on over a list that has just changed; one
        // visit removes one record at most.
        splines_.Remove(i);
        return;
      }
    return;
  }
  // Shares can be settled only when all SPLINE lines of an end are in, so this waits until the
  // loop is over.
  WanderingSpline_G::NormalizeProba(record.endNext);
  WanderingSpline_G::NormalizeProba(record.startNext);
  splines_.Add(record);
}
