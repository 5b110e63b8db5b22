/*
 * Creates the console's material and passes loading and cloning straight to Material_K.
 */
#include "engine/render/gc/MaterialGC_K.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MaterialGC_K::NewObject() { return NewObjectOf<MaterialGC_K>(); }

void MaterialGC_K::EndLoad() { Material_K::EndLoad(); }

void MaterialGC_K::Clone(Material_KHdl& out) { Material_K::Clone(out); }
