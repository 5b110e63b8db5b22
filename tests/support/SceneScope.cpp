/*
 * Swaps a matrix pool, a world manager and an object system into gData, and puts the old pool and
 * manager back at the end. What the scope creates goes through the class manager by class name,
 * and its handle is added to ObjectSystemScope::Roots(), which keeps it alive. The recording
 * classes note what the engine asks of them and pass the call on to their base class. Teardown
 * order matters, because dying nodes still use the pool.
 */
#include "tests/support/SceneScope.h"

#include "engine/program/Globals.h"

namespace {
// Nodes are logged by name id as decimal text, so a log can still be compared after the node
// itself is deleted.
std::string NameOf(const Node_K* n) { return n ? std::to_string(n->GetName().id) : "null"; }
}  // namespace

BaseObject_K* RecordingWorld::NewObject() { return NewObjectOf<RecordingWorld>(); }

// The two members are references to the grids the base class owns, so tests see the live grids,
// not copies.
RecordingWorld::RecordingWorld() : display(DisplayGrid()), collision(CollisionGrid()) {
  // Each cell is 2000 / 16 = 125 units wide. The cast gives both list elements one pointer type,
  // which the braced list needs.
  for (SeadHandle_K* g : {static_cast<SeadHandle_K*>(&display), &collision})
    g->Init(Vec2f(-1000, -1000), Vec2f(1000, 1000), 16, 16);
}

void RecordingWorld::UnRef(const Node_KHdl& node) {
  // The name is taken before the base class handles the node.
  unrefs.push_back(NameOf(node.GetPtr()));
  World_K::UnRef(node);
}

bool RecordingWorld::Lists(const SeadHandle_K& grid, const Node_K* node) {
  // Every cell is searched, so the answer comes from the grid itself and not from what the node
  // believes about its place.
  for (long c = 0; c < grid.GetCellCount(); ++c)
    if (grid.IsInCell(c, node)) return true;
  return false;
}

long RecordingWorld::Listed(const SeadHandle_K& grid) {
  long n = 0;
  // An entry with a negative cell is not in use; each comparison adds 0 or 1.
  for (long i = 0; i < grid.GetEntryCount(); ++i) n += grid.GetEntry(i).cell >= 0;
  return n;
}

BaseObject_K* TestObject_K::NewObject() { return NewObjectOf<TestObject_K>(); }

void TestObject_K::UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) {
  // A missing spatial node is allowed: the base gets null and the log gets "null".
  Node_K* node = spatial ? spatial->AsNode() : nullptr;
  Object_K::UpdateObject(node, datas);
  ++updates;
  updatedNodes.push_back(NameOf(node));
}

BaseObject_K* TestDatas_K::NewObject() { return NewObjectOf<TestDatas_K>(); }

void TestDatas_K::Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) {
  // Counted on the source; the new copy starts with its own count at 0. The target is filled
  // before the base Clone runs, so the base works on a TestDatas_K that bears the source's name.
  ++clones;
  target = gData.ClassMgr->NewObject(Name_K("TestDatas_K"), GetName());
  ObjectDatas_K::Clone(target, object);
}

SceneScope::SceneScope(unsigned short nbMatrix) : oldPool_(gData.MatrixBuffer), oldWorldMgr_(gData.WorldMgr) {
  pool_ = new Mat4x4Buffer_K(nbMatrix);
  gData.MatrixBuffer = pool_;
  worldMgr_ = new WorldManager_K;
  gData.WorldMgr = worldMgr_;
  objects_ = std::make_unique<ObjectSystemScope>();
  cm().RegisterClass("Node_K", "Object_K", Node_K::NewObject);
  cm().RegisterClass("TestObject_K", "Object_K", TestObject_K::NewObject);
  cm().RegisterClass("TestDatas_K", "ObjectData_K", TestDatas_K::NewObject);
  cm().RegisterClass("World_K", "ResourceObject_K", World_K::NewObject);
  cm().RegisterClass("RecordingWorld", "World_K", RecordingWorld::NewObject);
}

SceneScope::~SceneScope() {
  // The world manager keeps its worlds alive through a collection: step it
  // aside first, so that the scope's worlds go with the rest.
  gData.WorldMgr = oldWorldMgr_;
  objects_.reset();  // deletes the nodes, which give their slots back
  delete worldMgr_;
  // gData.MatrixBuffer still names this pool while the nodes are deleted, so the pool can go only
  // after objects_.reset().
  delete pool_;
  gData.MatrixBuffer = oldPool_;
}

Node_K* SceneScope::NewNode(const char* name) {
  const BaseObject_KHdl h = cm().NewObject(Name_K("Node_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  return Node_KHdl(h).GetPtr();
}

TestObject_K* SceneScope::NewObject(const char* name, uint16_t type, uint32_t flags) {
  const BaseObject_KHdl h = cm().NewObject(Name_K("TestObject_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  auto* o = static_cast<TestObject_K*>(cm().GetPtr(h));
  // The type and flags are set only if the object could be made; otherwise the caller gets null.
  if (o) {
    o->SetType(type);
    o->SetFlags(flags);
  }
  return o;
}

TestDatas_K* SceneScope::NewDatas(const char* name) {
  const BaseObject_KHdl h = cm().NewObject(Name_K("TestDatas_K"), Name_K(name));
  ObjectSystemScope::Roots().push_back(h);
  return static_cast<TestDatas_K*>(cm().GetPtr(h));
}

RecordingWorld& SceneScope::World(short id) {
  // Adds worlds until the id is taken: World(2) on an empty manager adds worlds 0, 1 and 2 and
  // returns the last, and a later World(1) finds the one already there. The unchecked cast
  // requires that every world in this manager is a RecordingWorld, so a test must not add another
  // kind and ask for it here.
  for (;;) {
    if (worldMgr_->IsIdUsed(id)) return *static_cast<RecordingWorld*>(worldMgr_->GetWorld(id));
    const BaseObject_KHdl h = cm().NewObject(Name_K("RecordingWorld"), Name_K());
    ObjectSystemScope::Roots().push_back(h);
    worldMgr_->AddWorld(World_KHdl(h));
  }
}

void Link(Node_K* parent, Node_K* son) { parent->AddSon(son->GetNodeHdl(), false, false); }
