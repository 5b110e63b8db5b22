/*
 * Keeps the network clock, the shared descriptor table and the ownership of the network interface.
 */
#include "engine/program/NetManager_K.h"

#include "engine/core/Timer_K.h"

NetObjectDescriptor_K* NetManager_K::Descriptors = nullptr;

float NetManager_Virtual_K::FixNetTime() {
  float t = GetAbsoluteTime();
  if (owner_) {
    // Both times go to the owner because GetDeltaTime reads netTime there, not the returned value.
    owner_->lastFixedTime = t;
    owner_->netTime = t;
  }
  return t;
}

bool NetManager_Virtual_K::IsInSession() { return owner_ && owner_->IsInSession(); }

NetManager_K::NetManager_K() {
  if (!Descriptors) {
    Descriptors = static_cast<NetObjectDescriptor_K*>(
        K_Alloc(sizeof(NetObjectDescriptor_K) * kDescriptors, "NetObjectDescriptors", __FILE__, __LINE__, 4));
    // K_Alloc gives raw memory, so each entry is constructed in place.
    if (Descriptors)
      for (int i = 0; i < kDescriptors; ++i) new (&Descriptors[i]) NetObjectDescriptor_K();
  }
}

NetManager_K::~NetManager_K() {
  if (Descriptors) {
    for (int i = 0; i < kDescriptors; ++i) {
      // The data blocks belong to the table and go before it.
      K_Free(Descriptors[i].data);
      Descriptors[i] = NetObjectDescriptor_K();
    }
    K_Free(Descriptors);
    Descriptors = nullptr;
  }
  delete interface_;
}

void NetManager_K::SetInterface(NetManager_Virtual_K* itf) {
  // Without this test, setting the same interface again would delete the object being kept. Null
  // is accepted and leaves no interface, and the frame timer then reads the absolute time.
  if (itf == interface_) return;
  delete interface_;
  interface_ = itf;
  if (interface_) interface_->SetOwner(this);
}
