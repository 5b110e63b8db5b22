#pragma once
// Test support for the scene graph: a matrix pool and a fresh object system
// in gData for the life of a scope, Node_K registered by name, a carried
// object that counts its updates, and a world whose grids record what was
// referenced.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/ObjectSystemScope.h"

// A grid that records its calls and hands out references.
class RecordingGrid : public SeadHandle_K {
 public:
  void Ref(long& reference, Node_K* node, Rect_K& rect) override;
  void UnRef(long& reference, Rect_K& rect) override;
  std::vector<std::string> calls;
  long nextReference = 0;
};

class RecordingWorld : public World_K {
 public:
  SeadHandle_K& DisplayGrid() override { return display; }
  SeadHandle_K& CollisionGrid() override { return collision; }
  void UnRef(Node_K* node) override;
  void Clear();
  RecordingGrid display, collision;
  std::vector<std::string> unrefs;
};

class TestObject_K : public Object_K {
 public:
  static BaseObject_K* NewObject();
  void UpdateObject(Node_K* node, ObjectDatas_K* datas) override;
  long updates = 0;
  std::vector<std::string> updatedNodes;
};

class TestDatas_K : public ObjectDatas_K {
 public:
  static BaseObject_K* NewObject();
  ObjectDatas_K* Clone(Object_K* object) override;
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
  // A node of the given name, kept alive by the scope until it ends.
  Node_K* NewNode(const char* name);
  TestObject_K* NewObject(const char* name, uint16_t type = 0, uint32_t flags = 0);
  TestDatas_K* NewDatas(const char* name);
  // A world of the given id for nodes to be referenced in.
  RecordingWorld& World(short id = 0);

 private:
  Mat4x4Buffer_K* oldPool_;
  Mat4x4Buffer_K* pool_;
  std::unique_ptr<ObjectSystemScope> objects_;
  std::vector<std::unique_ptr<RecordingWorld>> worlds_;
};

// Builds a chain or tree quickly: the son is linked under the parent without
// touching its transform.
void Link(Node_K* parent, Node_K* son);
