#pragma once
// The pure rules of the chase, race and trap commands (their executors are
// declared with the other enemy commands), open to the tests.
#include "engine/core/Math3D_K.h"

class CreaturesMove_G;

// The chaser's pace: the hero's run speed over its own, nothing while the
// hero is behind it or nearly caught, 0.6 of it close by; a creature that is
// no enemy goes at `size` times the ratio. A run speed of 1e-6 or less
// stands the chaser.
float ChaseOnSplinePace(float heroRunSpeed, float ownRunSpeed, const Vec3f& toHero, const Vec3f& facing, bool enemy,
                        float size);
// The raft racer's wait between paddle presses, 0.4 to 1.0 s: longer the
// further (up to a unit) it leads the hero.
float RaceRaftPaddleThreshold(float raceTime, float lead);
// The trap's test of one creature: true when it decides the frame (struck,
// or spared as a creature within reach that the trap must not hurt); the
// trap's own creature and creatures standing still (but players) never do.
bool TapetteStrike(CreaturesMove_G* trap, CreaturesMove_G* victim);
