// libFuzzer target for the unpacker and the resource record loader. The first
// byte picks the target; the rest is the packed stream or the block of
// records. Built with -DKALVU_FUZZ=ON under clang; not part of the tests.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Pack_K.h"
#include "engine/core/Txt_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

namespace {

constexpr unsigned long kUnpackRoom = 1u << 16;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  gData.Cons = new Console_K();
  gData.Cons->Init();
  gData.ClassMgr = new ClassManager_K();
  gData.ManipulatorMgr = new ManipulatorManager_K();
  ClassManager_K& cm = *gData.ClassMgr;
  cm.RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
  cm.RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
}

void FuzzUnpack(const uint8_t* data, size_t size) {
  unsigned long unpacked = 0, packed = 0;
  if (!UnPack_K::ReadHeader(data, size, unpacked, packed)) return;
  const unsigned long capacity = unpacked < kUnpackRoom ? unpacked : kUnpackRoom;
  std::vector<unsigned char> out(capacity ? capacity : 1);
  UnPack_K un(data, size, out.data(), capacity);
  (void)un.IsValid();
}

void FuzzRecords(const uint8_t* data, size_t size) {
  ClassManager_K& cm = *gData.ClassMgr;
  // A copy of exactly the input's size, so that reads past it are caught.
  std::vector<unsigned char> block(data, data + size);
  std::vector<unsigned char> area(kUnpackRoom);
  std::vector<BaseObject_KHdl> made;
  BigFileRsc_K rsc;
  rsc.header = block.data();
  rsc.end = block.data() + block.size();
  rsc.unpackArea = area.data();
  rsc.unpackCapacity = area.size();
  rsc.fileName = "FUZZ.DRV";
  while (rsc.end - rsc.header >= static_cast<long>(RscHeader_K::kSize)) {
    const unsigned char* rec = rsc.header;
    if (cm.LoadResource(rsc) && rsc.object) made.push_back(rsc.object->GetHandle());
    const uint32_t n = (uint32_t{rec[0]} << 24) | (uint32_t{rec[1]} << 16) | (uint32_t{rec[2]} << 8) | rec[3];
    if (n > static_cast<unsigned long>(rsc.end - rec) - RscHeader_K::kSize) break;
    rsc.header = rec + RscHeader_K::kSize + n;
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    if (BaseObject_K* obj = cm.GetPtr(*it)) obj->EndLoad();
  for (const BaseObject_KHdl& h : made)
    if (cm.GetPtr(h)) cm.DeleteHandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SetUpOnce();
  if (data[0] & 1)
    FuzzRecords(data + 1, size - 1);
  else
    FuzzUnpack(data + 1, size - 1);
  return 0;
}
