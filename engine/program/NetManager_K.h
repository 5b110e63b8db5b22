/*
 * The manager and its interface point at each other: the manager owns the interface and deletes
 * it, while the interface keeps a plain pointer back to store times and ask for the session state.
 * SetInterface sets up both directions.
 */
#pragma once
// Networking is reached through this manager; its generic interface does
// nothing, and the frame timer reads the time through it.
#include <cstdint>

#include "engine/core/Memory_K.h"

class NetManager_K;

// The default answers suit a program running alone: it is master of the session and of every
// object, no object exists, and waiting returns at once. A real network layer overrides what it
// needs.
class NetManager_Virtual_K : public MemObject_K {
 public:
  // The owner may be null until SetInterface supplies it, so code using it must test for that.
  explicit NetManager_Virtual_K(NetManager_K* owner = nullptr) : owner_(owner) {}
  virtual ~NetManager_Virtual_K() = default;
  virtual long Init() { return 10; }
  virtual void Kill() {}
  // An override must also store the time in the owner's netTime, since the frame timer reads it
  // from there right after the call.
  virtual float FixNetTime();
  virtual long EnterSession(char*) { return 10; }
  virtual long QuitSession() { return 10; }
  virtual bool IsInSession();
  virtual long IsMasterSession() { return 1; }
  virtual long GetMyUserHandle() { return 0; }
  virtual long WaitSynchronisation(unsigned short, float) { return 0; }
  virtual void AbortSynchronisation() {}
  virtual long New_NetObjet(unsigned long, unsigned char*) { return 0; }
  virtual long NewLink_NetObjet(unsigned long, unsigned char*, unsigned long) { return 0; }
  virtual void AbortLink_NetObjet(unsigned long) {}
  virtual void SetDataSegment_NetObjet(unsigned long, unsigned char*) {}
  virtual void Release_NetObjet(unsigned long) {}
  virtual void Update_NetObjet(unsigned long) {}
  virtual void Update_NetObjet(unsigned long, unsigned long) {}
  virtual long Migrate_NetObjet(unsigned long, unsigned long) { return 3; }
  virtual long IsMaster_NetObjet(unsigned long) { return 1; }
  virtual long CanMigrate_NetObjet(unsigned long) { return 0; }
  virtual long Exist_NetObjet(unsigned long) { return 0; }
  virtual long GetUserHandle_NetObjet(unsigned long) { return 0; }
  virtual void InitScanForNewSlave_NetObjet() {}
  // Only the first result is written; the second keeps the caller's value.
  virtual void ScanForNewSlave_NetObjet(unsigned long& a, unsigned long&) { a = 0; }

  void SetOwner(NetManager_K* owner) { owner_ = owner; }

 private:
  NetManager_K* owner_;
};

struct NetObjectDescriptor_K {
  uint16_t id = 0;
  uint32_t a = 0, b = 0;
  // Freed with K_Free when the table is destroyed, so it must come from the matching allocator or
  // be null.
  unsigned char* data = nullptr;
  uint32_t c = 0, d = 0;
};

class NetManager_K : public MemObject_K {
 public:
  static constexpr int kDescriptors = 64;

  NetManager_K();
  virtual ~NetManager_K();
  // State 2 is the only one that counts as being in a session.
  bool IsInSession() const { return state == 2; }
  void SetInterface(NetManager_Virtual_K* itf);
  NetManager_Virtual_K* Interface() { return interface_; }

  long state = 0;
  float lastFixedTime = 0.0f;
  float netTime = 0.0f;

  // One table shared by every network manager.
  static NetObjectDescriptor_K* Descriptors;

 private:
  // Owned: deleted when replaced and with the manager.
  NetManager_Virtual_K* interface_ = nullptr;
};
