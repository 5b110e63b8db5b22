#include "engine/scene/AStar_K.h"

SearchNode_K* AStar_K::NODE::GetParent() { return nullptr; }
void AStar_K::NODE::SetParent(SearchNode_K*) {}
void AStar_K::NODE::Reset() {}

AStar_K::AStar_K(long) {}
AStar_K::~AStar_K() {}
void AStar_K::Init(GraphVertex_K*, GraphVertex_K*, CostFunction, void*) {}
bool AStar_K::GetPathFromNode(GraphLevel_K*, GraphVertex_K*, GraphVertex_K*, float, bool) { return false; }
void AStar_K::AcknowledgeCompletion() {}
AStar_K::NODE* AStar_K::NewNode() { return nullptr; }
