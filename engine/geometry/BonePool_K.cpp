/*
 * Stores the current pool operations by pointer; the table must outlive its use.
 */
#include "engine/geometry/BonePool_K.h"

namespace {
const BonePool_K* gPool = nullptr;
}  // namespace

const BonePool_K* GetBonePool() { return gPool; }
void SetBonePool(const BonePool_K* pool) { gPool = pool; }
