#include "game/objects/IT_Carrying.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_Carrying::categories;

BaseObject_K* IT_Carrying::NewObject() { return NewObjectOf<IT_Carrying>(); }

void IT_Carrying::InitClass() { Throwable_K::InitClass(); }
