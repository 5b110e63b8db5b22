#include "engine/scene/Graph_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

Graph_K* Graph_K::head = nullptr;
Graph_K* Graph_K::tail = nullptr;
Graph_K* Graph_K::iterator = nullptr;

bool GraphVertex_K::SetNbNeighbours(uint8_t) { return false; }
void GraphVertex_K::Free() {}
void GraphVertex_K::FreeWeights() {}

GraphLevel_K::~GraphLevel_K() { Free(); }
bool GraphLevel_K::Init(uint32_t, uint32_t) { return false; }
void GraphLevel_K::Free() {}
long GraphLevel_K::IndexOf(const GraphVertex_K*) const { return -1; }
GraphBucket_K* GraphLevel_K::GetNearestNodes(const Vec3f&) const { return nullptr; }
GraphVertex_K* GraphLevel_K::GetNearestNode(const Vec3f&) const { return nullptr; }
bool GraphLevel_K::UpdateDistanceFromNode(GraphVertex_K*, bool) { return false; }
bool GraphLevel_K::AllocUserWeights(long) { return false; }
void GraphLevel_K::FreeUserWeights() {}
void GraphLevel_K::EmptyBuckets() {}
void GraphLevel_K::Reset() {}
bool GraphLevel_K::InitBuckets(uint32_t) { return false; }
GraphBucket_K* GraphLevel_K::MakeBucket(uint32_t, uint32_t, uint32_t) { return nullptr; }
GraphBucket_K* GraphLevel_K::GetBucket(uint32_t, uint32_t) const { return nullptr; }
bool GraphLevel_K::BuildArcIndex() { return false; }
const uint32_t* GraphLevel_K::GetVertexArcs(uint32_t, uint32_t& count) const {
  count = 0;
  return nullptr;
}

Graph_K* Graph_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<Graph_K*>(gData.ClassMgr->GetPtr(*this));
}

BaseObject_K* Graph_K::NewObject() { return NewObjectOf<Graph_K>(); }
Graph_K::Graph_K() { type_ = OBJ_TYPE_GRAPH; }
Graph_K::~Graph_K() {}
void Graph_K::Load(void**) {}
void Graph_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}
void Graph_K::Reset() {}
bool Graph_K::SetNbLevels(uint32_t) { return false; }
bool Graph_K::LoadLevels(void**) { return false; }
