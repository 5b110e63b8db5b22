#include "engine/animation/DynamicAnim2_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Globals.h"

namespace {
// The node ids of DYN1 to DYN16 among the animation manager's fixed names.
constexpr long kFirstDyn = 38;
constexpr long kLastDyn = 53;
constexpr char kKeyword[] = "DYNAMICON";
}  // namespace

bool DynamicAnim2_K::IsNodeDynamic(BoneNode_K* bone, long nodeId) {
  if (!bone) return false;
  const BaseObject_KHdl& h = bone->GetUserDefine();
  auto* text = !h.IsNull() && gData.ClassMgr ? dynamic_cast<UserDefine_K*>(gData.ClassMgr->GetPtr(h)) : nullptr;
  if (text) {
    unsigned long length = 0;
    for (const char* line = text->GetFirstCommand(length); line; line = text->GetNextCommand(length))
      if (length >= sizeof kKeyword - 1 && std::strncmp(line, kKeyword, sizeof kKeyword - 1) == 0) return true;
  }
  return nodeId >= kFirstDyn && nodeId <= kLastDyn;
}

bool DynamicAnim2_K::IsSkelDynamic(Skel_K* skel) {
  if (!skel) return false;
  // Entry i of a registered skeleton's bone list is the bone of node id i, and
  // every id there was handed out by the animation manager, so the list's
  // size never passes the manager's node count.
  for (long i = 0; i < skel->GetNbNodes(); ++i)
    if (BoneNode_K* b = skel->GetBoneNode(i); b && IsNodeDynamic(b, i)) return true;
  return false;
}
