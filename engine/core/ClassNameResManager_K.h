#pragma once
// The base of the managers that keep, for a pair of names (a class name and a
// resource name), a table from an id to a resource: the animation and sound
// managers. An owner loads its table from its own data, resolves the stored
// resource names into handles after loading, and agents later fetch the
// resource of an id (an animation or sound number) from the row of the pair.
#include <cstdint>

#include "engine/core/Handle_K.h"
#include "engine/core/HashTableBase_K.h"
#include "engine/core/HoleArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

// One row: the resource name of each id as loaded, and the handle words
// UpdateLinks made of them. Only the handle words are ever marked, so a name
// id is never taken for a handle.
struct ClassNameRes_K {
  Name_K className;
  Name_K resourceName;
  int32_t word = -1;
  HashTableBase_K<S32Hash_K>* names = nullptr;
  HashTableBase_K<S32Hash_K>* table = nullptr;
};

class ClassNameResManager_K : public MemObject_K {
 public:
  ClassNameResManager_K();
  virtual ~ClassNameResManager_K();
  virtual void Shut();
  virtual bool MarkHandles();
  virtual void Minimize();

  // Reads the row's table from the cursor: a count, then (id, resource name
  // id) pairs, bounded by the class manager's load limit. False on a short
  // or corrupt table (what was read stays).
  bool Load(const Name_K& className, const Name_K& resourceName, void** cursor);
  void UpdateLinks(const Name_K& className, const Name_K& resourceName);
  bool GetClassID(const Name_K& className, const Name_K& resourceName, long& row, bool create);
  BaseObject_KHdl GetObjectInClass(long row, int32_t id) const;
  void RemoveClassId(const Name_K& className, const Name_K& resourceName);
  void MarkHandlesFromClass(const Name_K& className, const Name_K& resourceName);

  const ClassNameRes_K* GetRow(long i) const { return rows_.IsUsed(i) ? &rows_[i] : nullptr; }
  long FirstRow() const { return rows_.FindFirst(); }
  long NextRow(long i) const { return rows_.FindNext(i); }
  long GetNbRows() const { return rows_.GetCount(); }
  // The manager's name table (name id to number), filled from its enum header.
  HashTableBase_K<Name_KHash_K>& GetNameTable() { return names_; }

 protected:
  // For the derived managers' own use.
  HashTableBase_K<Name_KHash_K> names_;

 private:
  long Find(const Name_K& className, const Name_K& resourceName) const;
  long Create(const Name_K& className, const Name_K& resourceName);
  void MarkRow(const ClassNameRes_K& row) const;

  HoleArray_K<ClassNameRes_K, 32> rows_;
};
