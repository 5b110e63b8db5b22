/*
 * Keeps one skinning matrix for each bone that has a bind pose and refreshes them at most once per
 * frame, on the first Draw. InitConstant assigns the matrix slots after loading or cloning, and
 * ComputeMatrices relies on them.
 */
#include "engine/render/gc/SkelGC_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/CoreGlobals_K.h"

BaseObject_K* SkelGC_K::NewObject() { return NewObjectOf<SkelGC_K>(); }

// Starting one frame back lets a Draw in the very frame of creation compute the matrices.
SkelGC_K::SkelGC_K() : lastFrame_(gCore->FrameCount - 1) {}

SkelGC_K::~SkelGC_K() {
  matrices_.Flush();
  slots_.Flush();
  streams_.Flush();
}

void SkelGC_K::InitConstant() {
  streams_.SetSize(GetSubObjects().GetSize(), false);
  const long nb = GetNbNodes();
  slots_.SetSize(nb, false);
  const SkelServices_K* services = GetServices();
  const BindPoseList_K* pose = services && services->GetOriginalNode ? services->GetOriginalNode(GetSkelId()) : nullptr;
  const long poseSize = pose ? pose->GetSize() : 0;
  if (nb != poseSize) ExceptionFonc_K("Nb==OriginalNodes.GetSize()", "SkelGC_K", __LINE__, "");
  long next = 0;
  // Only nodes with a bind pose take a slot: if nodes 0 and 2 of three have one, the slots are 0,
  // -1, 1 and two matrices are kept.
  for (long i = 0; i < nb; ++i) slots_[i] = static_cast<int16_t>(i < poseSize && (*pose)[i] ? next++ : -1);
  matrices_.SetSize(next, false);
  for (long s = 0; s < next; ++s)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) matrices_[s].m[r][c] = r == c ? 1.0f : 0.0f;
}

SkinStreamList_K* SkelGC_K::GetStreamList(long i) {
  if (i < 0 || i >= DynArray_K<SkinStreamList_K>::kMaxSize) return nullptr;
  // Growing may move the array, so pointers returned earlier should not be kept across calls.
  if (i >= streams_.GetSize() && !streams_.SetSize(i + 1)) return nullptr;
  return &streams_[i];
}

void SkelGC_K::AfterEndLoad() {
  Skel_K::AfterEndLoad();
  InitConstant();
}

void SkelGC_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  Skel_K::Clone(target, object);
  if (auto* copy = dynamic_cast<SkelGC_K*>(target.GetPtr())) copy->InitConstant();
}

bool SkelGC_K::GetSkinTransform(long i, Mat4x4& out) const {
  BoneNode_K* B = GetBoneNode(i);
  BoneNode_K* R = GetOrgBoneNode(i);
  if (!B || !R || !B->GetWorldMatrixPtr() || !R->GetWorldMatrixPtr()) return false;
  // The inverse bind matrix comes first: it takes a vertex into the bone's space, and the current
  // matrix takes it back to the world.
  Mat4x4_Mul(out, R->GetUpdatedInvWorldMatrix(), *B->GetWorldMatrixPtr());
  return true;
}

void SkelGC_K::Draw(DrawInfo_K&) {
  if (lastFrame_ == gCore->FrameCount) return;
  lastFrame_ = gCore->FrameCount;
  ComputeMatrices();
}

void SkelGC_K::ComputeMatrices() {
  ++computes_;
  for (long i = slots_.GetSize() - 1; i >= 0; --i) {
    const int16_t s = slots_[i];
    if (s < 0 || s >= matrices_.GetSize()) continue;
    Mat4x4 M;
    if (!GetSkinTransform(i, M)) M.SetIdentity();
    SkinMatrix_K& X = matrices_[s];
    // Transposed into three rows of four, so the translation in row 3 of M ends up in column 3.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) X.m[r][c] = M[c][r];
  }
}
