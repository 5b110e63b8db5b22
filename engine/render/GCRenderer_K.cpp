#include "engine/render/GCRenderer_K.h"

GCRenderer_K::GCRenderer_K() { auxBlock_ = K_Alloc(262144, "ARamXAllocator_K", __FILE__, __LINE__, 32); }

GCRenderer_K::~GCRenderer_K() { K_Free(auxBlock_); }

bool GCRenderer_K::Init(long w, long h) { return auxBlock_ != nullptr && Renderer_K::Init(w, h); }
