// The creature's probe of the ground and of the moving objects under it.
// Until it is built every creature has ground below it.
#include "game/creatures/CreaturesMove_G.h"

int CreaturesMove_G::UpdateMovingObjectParams(float) { return 1; }
