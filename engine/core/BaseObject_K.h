#pragma once
// The root of every engine and game object: its name id, its own handle and
// the virtual protocol of creation, loading, link resolution, collection and
// cleaning. Objects come from the class manager, never from a plain new by
// their users; the handle table owns them.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

class ABC_Agent;

// Visits the links that a loaded record follows when it is completed, cloned
// or drawn. Loading visits them once, before anything walks them, to refuse
// the records whose links lead back to themselves.
class LinkVisitor_K {
 public:
  // One followed link (never null); false asks its owner to cut it.
  virtual bool Follow(const BaseObject_KHdl& target) = 0;

  // Visits a handle slot, nulling it when the visitor cuts it.
  template <class H>
  void Visit(H& slot) {
    if (!slot.IsNull() && !Follow(slot)) slot.SetNull();
  }

 protected:
  ~LinkVisitor_K() = default;
};

class BaseObject_K : public MemObject_K {
 public:
  BaseObject_K() = default;
  BaseObject_K(const BaseObject_K&) = delete;
  BaseObject_K& operator=(const BaseObject_K&) = delete;

  virtual void Init();
  virtual ~BaseObject_K();
  // cursor points at the data and is advanced past what was read.
  virtual void Load(void** cursor);
  virtual void EndLoad();
  virtual void AfterEndLoad();
  virtual void LoadDone();
  virtual void LoadLinks(void** cursor);
  virtual void EndLoadLinks();
  virtual void Clean();
  // Marks the object and, when its mark is new, what it holds; true when new.
  virtual bool MarkHandles();
  // Hands every link the object follows to the visitor; none by default.
  virtual void VisitLinks(LinkVisitor_K& visitor);

  void SetHandle(uint32_t index, uint8_t key) { Handle = BaseObject_KHdl(index, key); }
  BaseObject_KHdl& GetHandle() { return Handle; }
  const BaseObject_KHdl& GetHandle() const { return Handle; }
  // With renameRecord the handle table's record takes the new name too.
  void SetName(const Name_K& name, bool renameRecord);
  const Name_K& GetName() const { return Name; }

  // Script messages to an agent with this object as sender, at once or after
  // a delay in seconds (the agent runtime holds their bodies).
  void Send(int id, ABC_Agent* to, float param = -1612.0f) const;
  void SendTimed(int id, ABC_Agent* to, float delay, float param = -1612.0f) const;

  // The name id printed with "%d", in one static text shared by every call.
  const char* GetDebugName() const;
  // The same for the name of the object's handle record.
  const char* GetDebugRscName() const;

 protected:
  Name_K Name;
  BaseObject_KHdl Handle;
};

// The links of a resource to other resources: name ids after reading, handles
// once the file is loaded.
class ResourceObjectLink_K : public DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> {
 public:
  void Load(void** cursor);
  void EndLoad();
  void UpdateLinkFromId(BaseObject_KHdl& out, const Name_K& id) const;
};

// The base of everything loaded as a resource.
class ResourceObject_K : public BaseObject_K {
 public:
  ~ResourceObject_K() override;
  void Load(void** cursor) override;
  void EndLoad() override;
  void LoadLinks(void** cursor) override;
  void EndLoadLinks() override;
  bool MarkHandles() override;

  ResourceObjectLink_K& GetLinks() { return Links; }
  const ResourceObjectLink_K& GetLinks() const { return Links; }

 protected:
  ResourceObjectLink_K Links;
};
