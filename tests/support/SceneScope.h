#pragma once
// Test support for the scene graph: a matrix pool and a fresh object system
// in gData for the life of a scope, Node_K registered by name, a carried
// object that counts its updates, and a world with real grids.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ObjectSystemScope.h"

// A world whose two grids cover 16 x 16 cells from (-1000, -1000) to
// (1000, 1000) and which records the nodes it is told to forget.
class RecordingWorld : public World_K {
 public:
  static BaseObject_K* NewObject();
  RecordingWorld();
  void UnRef(const Node_KHdl& node) override;
  void Clear() { unrefs.clear(); }
  // Whether some cell of the grid lists the node.
  static bool Lists(const SeadHandle_K& grid, const Node_K* node);
  // Number of cell entries in use.
  static long Listed(const SeadHandle_K& grid);
  OccludedSeadHandle_K& display;
  SeadHandle_K& collision;
  std::vector<std::string> unrefs;
};

// An object of unit bounding radius that counts its updates.
class TestObject_K : public Object_K {
 public:
  static BaseObject_K* NewObject();
  TestObject_K() { bSphere_.radius = 1.0f; }
  void UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) override;
  long updates = 0;
  std::vector<std::string> updatedNodes;
};

class TestDatas_K : public ObjectDatas_K {
 public:
  static BaseObject_K* NewObject();
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
  long clones = 0;
};

class SceneScope {
 public:
  explicit SceneScope(unsigned short nbMatrix = User_NbMatrix);
  ~SceneScope();
  SceneScope(const SceneScope&) = delete;
  SceneScope& operator=(const SceneScope&) = delete;

  Mat4x4Buffer_K& pool() { return *pool_; }
  ClassManager_K& cm() { return objects_->cm(); }
  bool ConsoleSaid(const char* text) const { return objects_->ConsoleSaid(text); }
  // A node of the given name, kept alive by the scope until it ends.
  Node_K* NewNode(const char* name);
  TestObject_K* NewObject(const char* name, uint16_t type = 0, uint32_t flags = 0);
  TestDatas_K* NewDatas(const char* name);
  // A world of the given id for nodes to be referenced in, registered with
  // the scope's world manager (empty worlds take the ids below it).
  RecordingWorld& World(short id = 0);
  WorldManager_K& worlds() { return *worldMgr_; }

 private:
  Mat4x4Buffer_K* oldPool_;
  Mat4x4Buffer_K* pool_;
  std::unique_ptr<ObjectSystemScope> objects_;
  WorldManager_K* oldWorldMgr_;
  WorldManager_K* worldMgr_;
};

// Builds a chain or tree quickly: the son is linked under the parent without
// touching its transform.
void Link(Node_K* parent, Node_K* son);
