#pragma once
// The tools by which a wanderer keeps, in its mover, which walkway of the
// level's wandering network it follows and in which direction, and reads
// that walkway's settings for the end it walks to. All answer false, 0 or
// 0.0 while the mover follows none (index -1). The walkways are read in
// place from the objects' wandering-path service: nothing is copied.
class CreaturesMove_G;
struct WanderingSpline_G;

// Picks the walkway whose start or end lies nearest the creature (the first
// on ties), skipping those without a spline; false when none.
bool PST_TOOL_GetNearestWanderingSpline(CreaturesMove_G* m);
// Sets the direction: forward when the start is strictly nearer than the
// end. False, changing nothing, when the walkway has no spline.
bool PST_TOOL_SetUpWanderingSpline(CreaturesMove_G* m);
// Draws the next walkway from the successors of the end walked to; false,
// the index unchanged, when the drawn spline is none or not listed.
bool PST_TOOL_GetNextWanderingSpline(CreaturesMove_G* m);
int PST_TOOL_GetWanderingSplineAnim(CreaturesMove_G* m);
float PST_TOOL_GetWanderingSplineWait(CreaturesMove_G* m);
bool PST_TOOL_HasCondMissionSpline(CreaturesMove_G* m);
bool PST_TOOL_CondMissionSplineWin(CreaturesMove_G* m);
bool PST_TOOL_CondMissionSplineOpen(CreaturesMove_G* m);
bool PST_TOOL_CondMissionSpline(CreaturesMove_G* m);
// The walkway the mover follows, null while none (or its index is stale).
const WanderingSpline_G* PST_TOOL_CurrentWanderingSpline(const CreaturesMove_G* m);
