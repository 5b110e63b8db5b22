/*
 * Fills in the probabilities that a walkway's successor lists left out and draws from them by a
 * running total, so normalising has to come before the draw.
 */
#include "game/creatures/WanderingSpline_G.h"

#include "engine/core/Random_K.h"

void WanderingSpline_G::NormalizeProba(WanderingNextSplines_G& list) {
  float given = 0.0f;
  long missing = 0;
  for (long i = 0; i < list.GetSize(); ++i) {
    if (list[i].probability > 0.0f)
      given += list[i].probability;
    else
      ++missing;
  }
  if (missing == 0) return;
  const float share = (1.0f - given) / static_cast<float>(missing);
  for (long i = 0; i < list.GetSize(); ++i)
    if (list[i].probability < 0.0f) list[i].probability = share;
}

Node_KHdl WanderingSpline_G::GetNextSpline(const WanderingNextSplines_G& list) {
  const long n = list.GetSize();
  if (n == 0) return Node_KHdl();
  const float r = Random();
  float sum = 0.0f;
  // With 0.2, 0.5 and 0.3, a draw of 0.6 passes 0.2 and stops at 0.7, the second successor.
  for (long i = 0; i + 1 < n; ++i) {
    sum += list[i].probability;
    if (sum > r) return list[i].spline;
  }
  return list[n - 1].spline;
}
