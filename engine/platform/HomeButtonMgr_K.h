#pragma once
// The Home Button Menu manager as the Remote manager calls it. The menu does
// not exist yet: these stand in for it, and count the launches asked for so
// that the HOME button's handling can be seen.
void InitHomeButtonMgr();
void UpdateHomeButtonMgr(float dt);
void LaunchHomeButtonMgr();
bool IsLaunchHomeButtonMgr();
void KillHomeButtonMgr();

// How many launches were asked for since the last InitHomeButtonMgr.
long GetHomeButtonMgrLaunches();
