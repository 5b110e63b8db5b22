/*
 * Keeps a creature's place on a list of wandering splines and answers what applies at the end it
 * is walking to. The state lives in the creature: wanderingSplineIndex selects the spline and
 * wanderingDirection the end. The index is chosen first, by nearness or by following a link, and
 * the direction is then set from the end the creature stands closer to. The animation, wait, link
 * and mission queries all read that pair, so they need both to be up to date.
 */
#include "game/creatures/WanderingSplineTools.h"

#include "engine/scene/Spline_K.h"
#include "game/core/MissionDef_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/WanderingSpline_G.h"

namespace {

using creature_state_tools::OwnPos;

const WanderingSplines_G* Splines() { return CreatureObjectServices_G::Get().GetWanderingSplines(); }

const Spline_K* SplineOfNode(const Node_KHdl& h) {
  // Null both for a handle without a node and for a node whose object is not a spline.
  const Node_K* n = h.GetPtr();
  return n ? dynamic_cast<const Spline_K*>(n->GetObject()) : nullptr;
}

// The squared distances from the creature to the spline's two ends, in the
// world; false without a spline.
bool EndDistances(const CreaturesMove_G* m, const WanderingSpline_G& w, float& toStart, float& toEnd) {
  const Spline_K* s = SplineOfNode(w.spline);
  if (!s) return false;
  Vec3f a, b;
  s->GetValueOnTrack(w.spline, 0.0f, a);
  s->GetValueOnTrack(w.spline, 1.0f, b);
  const Vec3f p = OwnPos(m);
  toStart = (p - a).GetNorm2();
  toEnd = (p - b).GetNorm2();
  return true;
}

// The end the creature walks to: 1 forward (the spline's end), 0 backward.
int Side(const CreaturesMove_G* m) { return m->wanderingDirection != 0.0f ? 1 : 0; }

}  // namespace

const WanderingSpline_G* PST_TOOL_CurrentWanderingSpline(const CreaturesMove_G* m) {
  const WanderingSplines_G* list = Splines();
  const long i = m->wanderingSplineIndex;
  // Guards against a null list, the -1 that means no spline, and an index beyond the list's
  // current size.
  if (!list || i < 0 || i >= list->GetSize()) return nullptr;
  return &(*list)[i];
}

bool PST_TOOL_GetNearestWanderingSpline(CreaturesMove_G* m) {
  // Cleared first, so a failed search leaves no spline selected rather than the old one.
  m->wanderingSplineIndex = -1;
  const WanderingSplines_G* list = Splines();
  if (!list) return false;
  float best = 0.0f;
  for (long i = 0; i < list->GetSize(); ++i) {
    float a = 0.0f, b = 0.0f;
    if (!EndDistances(m, (*list)[i], a, b)) continue;
    // A spline counts by its nearer end, not by its closest point: squared distances 25 and 9 give
    // 9. On a tie the earlier spline stays.
    const float d = a < b ? a : b;
    if (m->wanderingSplineIndex < 0 || d < best) {
      best = d;
      m->wanderingSplineIndex = static_cast<int32_t>(i);
    }
  }
  return m->wanderingSplineIndex >= 0;
}

bool PST_TOOL_SetUpWanderingSpline(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  float a = 0.0f, b = 0.0f;
  if (!w || !EndDistances(m, *w, a, b)) return false;
  // Walks away from the nearer end: squared distances 4 to the start and 100 to the end give 1,
  // forward. Equal distances give backward.
  m->wanderingDirection = a < b ? 1.0f : 0.0f;
  return true;
}

bool PST_TOOL_GetNextWanderingSpline(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  if (!w) return false;
  // The link is taken from the end walked to, so this must run before the direction is changed.
  const Node_KHdl next = WanderingSpline_G::GetNextSpline(Side(m) ? w->endNext : w->startNext);
  if (!next.IsValid()) return false;
  const WanderingSplines_G* list = Splines();
  for (long i = 0; i < list->GetSize(); ++i)
    if ((*list)[i].spline == next) {
      // Only the index changes; the direction still belongs to the previous spline until
      // SetUpWanderingSpline runs again. On failure the index is kept.
      m->wanderingSplineIndex = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

int PST_TOOL_GetWanderingSplineAnim(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  return w ? w->anims[Side(m)] : 0;
}

float PST_TOOL_GetWanderingSplineWait(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  return w ? w->waits[Side(m)] : 0.0f;
}

bool PST_TOOL_HasCondMissionSpline(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  // True when either gate exists at this end, whatever its state.
  return w && (w->wonGates[Side(m)] || w->openGates[Side(m)]);
}

bool PST_TOOL_CondMissionSplineWin(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  if (!w) return false;
  const MissionDef_G* gate = w->wonGates[Side(m)];
  // A missing gate counts as met, while having no current spline counts as not met; the open test
  // follows the same rule.
  return !gate || gate->IsWon(false);
}

bool PST_TOOL_CondMissionSplineOpen(CreaturesMove_G* m) {
  const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
  if (!w) return false;
  const MissionDef_G* gate = w->openGates[Side(m)];
  return !gate || gate->IsOpened(false);
}

bool PST_TOOL_CondMissionSpline(CreaturesMove_G* m) {
  // Both gates must pass, so an end with none passes as long as there is a current spline.
  return PST_TOOL_CondMissionSplineWin(m) && PST_TOOL_CondMissionSplineOpen(m);
}
