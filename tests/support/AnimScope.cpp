/*
 * Feeds animations and animation class tables to the engine from bytes built in memory.
 * LoadAnimation goes through a whole big file and the class manager, while LoadDirect and
 * LoadAnimClass hand a cursor to a Load, with the load limit set to the end of their bytes and the
 * old limit put back after.
 */
#include "tests/support/AnimScope.h"

#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/BigFileWriter.h"

AnimScope::AnimScope() { cm().RegisterClass("Animation_K", "ResourceObject_K", Animation_K::NewObject); }

Animation_K* AnimScope::LoadAnimation(const char* name, const std::vector<uint8_t>& data) {
  BigFileWriter w;
  w.AddRecord("Animation_K", name, {}, data);
  BigFileWriter::Layout layout;
  // The resource points into these bytes, so the scope keeps them. Growth of files_ moves the
  // inner vectors, which leaves their buffers in place.
  files_.push_back(w.Build(&layout));
  const std::vector<uint8_t>& file = files_.back();
  BigFileRsc_K rsc;
  rsc.header = file.data() + layout.blocks[0].records[0];
  rsc.end = file.data() + file.size();
  rsc.fileName = "ANIMS.DRV";
  if (!cm().LoadResource(rsc) || !rsc.object) return nullptr;
  // Listed as a root so that a handle check does not take the animation as unused.
  ObjectSystemScope::Roots().push_back(rsc.object->GetHandle());
  rsc.object->EndLoad();
  rsc.object->AfterEndLoad();
  return dynamic_cast<Animation_K*>(rsc.object);
}

Animation_K* AnimScope::LoadDirect(const char* name, const std::vector<uint8_t>& data, long& consumed) {
  auto* a = dynamic_cast<Animation_K*>(Resource("Animation_K", name));
  if (!a) return nullptr;
  void* cursor = const_cast<uint8_t*>(data.data());
  const void* oldLimit = cm().GetLoadLimit();
  cm().SetLoadLimit(data.data() + data.size());
  a->Load(&cursor);
  cm().SetLoadLimit(oldLimit);
  consumed = static_cast<const uint8_t*>(cursor) - data.data();
  return a;
}

bool AnimScope::LoadAnimClass(const char* object, const std::vector<std::pair<uint32_t, const char*>>& entries) {
  std::vector<uint32_t> words{static_cast<uint32_t>(entries.size())};
  for (const auto& [index, name] : entries) {
    words.push_back(index);
    words.push_back(Name_K(name).id);
  }
  std::vector<unsigned char> table;
  // Big-endian, high byte first: the word 0x00000102 becomes 00 00 01 02. The entry count leads,
  // then an index and a name id for each entry.
  for (uint32_t w : words)
    for (int s = 24; s >= 0; s -= 8) table.push_back(static_cast<unsigned char>(w >> s));
  void* cursor = table.data();
  const void* oldLimit = cm().GetLoadLimit();
  cm().SetLoadLimit(table.data() + table.size());
  const bool ok = anim().Load(Name_K(object), Name_K(object), &cursor);
  cm().SetLoadLimit(oldLimit);
  if (ok) anim().UpdateLinks(Name_K(object), Name_K(object));
  return ok;
}
