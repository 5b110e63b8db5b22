#include "engine/geometry/AABBCol_K.h"

#include "engine/geometry/BoundedCursor_K.h"

namespace {
// Face and node indices are 16-bit in the stream.
constexpr uint32_t kMaxIndexed = 0xFFFF;
}  // namespace

bool AABBCol_K::Load(BoundedCursor_K& in, const char*& why) {
  why = nullptr;
  const uint32_t f = in.Count(kFaceSize, kMaxIndexed);
  if (!in.ok || !faces_.SetSize(static_cast<long>(f), false)) {
    why = "face count beyond the record";
    return false;
  }
  for (uint32_t i = 0; i < f; ++i) {
    FaceCol_K& face = faces_[i];
    for (uint16_t& c : face.corners) c = in.U16();
    face.material = in.U16();
  }
  const uint32_t t = in.Count(kNodeSize, kMaxIndexed);
  if (!in.ok || !nodes_.SetSize(static_cast<long>(t), false)) {
    why = "tree node count beyond the record";
    return false;
  }
  for (uint32_t i = 0; i < t; ++i) {
    AABBNode_K& node = nodes_[i];
    node.min = in.V3();
    const uint16_t first = in.U16();
    const uint16_t second = in.U16();
    node.max = in.V3();
    const uint16_t firstFace = in.U16();
    const uint16_t faceCount = in.U16();
    if (first == 0 && second == 0) {
      node.child = 0;
      node.leaf = (uint32_t{firstFace} << 16) | faceCount;
      continue;
    }
    // 1-based; the root (1) is nobody's child, so an inner node's child
    // word is never 0.
    if (first < 2 || second < 2 || first > t || second > t) {
      why = "a tree node's child is the root or beyond the nodes";
      return false;
    }
    node.leaf = first - 1u;
    node.child = second - 1u;
  }
  if (!in.ok) why = "tree beyond the record";
  return in.ok;
}

const char* AABBCol_K::Check(long nbVertices, long nbMaterials) const {
  for (long i = 0; i < faces_.GetSize(); ++i) {
    const FaceCol_K& face = faces_[i];
    for (uint16_t c : face.corners)
      if (c >= nbVertices) return "a face names a corner beyond the collision vertices";
    if (face.material >= nbMaterials) return "a face names a material beyond the materials";
  }
  const long n = nodes_.GetSize();
  if (n == 0) return nullptr;
  // The walk of the queries, in their order, without its box tests.
  DynArray_K<uint8_t, 32, 0, 0, 4> reached;
  if (!reached.SetSize(n, false)) return "no memory to check the tree";
  for (long i = 0; i < n; ++i) reached[i] = 0;
  uint32_t stack[kStackSize + 2];
  long top = 0;
  stack[top++] = 0;
  reached[0] = 1;
  while (top > 0) {
    const AABBNode_K& node = nodes_[stack[--top]];
    if (!node.IsLeaf()) {  // a leaf: its child word is 0
      if (long{node.GetFirstFaceId()} + node.GetFaceNb() > faces_.GetSize())
        return "a leaf's faces run beyond the faces";
      continue;
    }
    for (uint32_t c : {node.GetSecondChild(), node.GetFirstChild()}) {
      if (reached[c]) return "a tree node is reached twice";
      reached[c] = 1;
      stack[top++] = c;
    }
    if (top > kStackSize) return "the tree is deeper than its walks can hold";
  }
  return nullptr;
}

void AABBCol_K::Flush() {
  faces_.Flush();
  nodes_.Flush();
}
