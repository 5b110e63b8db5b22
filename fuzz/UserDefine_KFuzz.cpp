// libFuzzer target: the keyword text of a node, loaded from its resource
// record as a big file holds it and walked line by line, and the same bytes
// taken as a text to convert. Seeds: keyword texts as the tools write them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/Globals.h"
#include "fuzz/FuzzProgram.h"

namespace {

void Put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (24 - 8 * i)));
}

void Walk(UserDefineCmd_K& cmd) {
  unsigned long length = 0;
  unsigned long total = 0;
  for (const char* line = cmd.GetFirstCommand(length); line; line = cmd.GetNextCommand(length))
    for (unsigned long i = 0; i < length; ++i) total += static_cast<unsigned char>(line[i]);
  (void)total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartProgram();
  ClassManager_K& cm = *gData.ClassMgr;
  // The record: header, a link stream without links, then the input as data.
  const uint32_t name = Name_K("FUZZ_TEXT").id;
  std::vector<unsigned char> record;
  Put32(record, static_cast<uint32_t>(8 + size));
  Put32(record, 8);
  Put32(record, static_cast<uint32_t>(size));
  Put32(record, 0);
  Put32(record, Name_K("UserDefine_K").id);
  Put32(record, name);
  Put32(record, name);
  Put32(record, 0);
  record.insert(record.end(), data, data + size);
  BigFileRsc_K rsc;
  rsc.header = record.data();
  rsc.end = record.data() + record.size();
  rsc.fileName = "FUZZ.DRV";
  if (cm.LoadResource(rsc) && rsc.object) {
    const BaseObject_KHdl h = rsc.object->GetHandle();
    rsc.object->EndLoad();
    rsc.object->AfterEndLoad();
    rsc.object->LoadDone();
    if (auto* text = dynamic_cast<UserDefine_K*>(cm.GetPtr(h))) Walk(text->GetCmd());
    cm.DeleteHandle(h);
  }
  UserDefineCmd_K cmd;
  if (cmd.SetText(reinterpret_cast<const char*>(data), static_cast<long>(size))) {
    cmd.MakeCommandList();
    Walk(cmd);
  }
  return 0;
}
