#include "engine/platform/Menu3D_K.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* Menu3D_K::NewObject() { return NewObjectOf<Menu3D_K>(); }

Menu3D_K::Menu3D_K() {
  threeD_ = true;
  baseTextScale_ = 1.1f;
}
