#include "game/objects/Smell_G.h"

void Smell_G::Begin() {}
void Smell_G::End() {}
