#include "engine/core/Txt_K.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

BaseObject_K* Txt_K::NewObject() { return NewObjectOf<Txt_K>(); }

Txt_K::~Txt_K() { FreeText(); }

void Txt_K::FreeText() {
  K_Free(text_);
  text_ = nullptr;
  size_ = 0;
}

void Txt_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  uint32_t size = 0;
  if (!cm || !cm->LoadU32(size, cursor)) return;
  FreeText();
  // The size is checked against the record before the buffer is taken.
  if (size > cm->LoadRoom(*cursor)) {
    ConsoleSink_K::PrintErrorString(0, "Txt_K %s: text size %u does not fit in the resource record", GetDebugName(), size);
    return;
  }
  if (size == 0) return;
  // One byte more keeps the text terminated for the parsers.
  text_ = static_cast<char*>(K_Alloc(size + 1, "Txt_K", __FILE__, __LINE__, 4));
  if (!text_) return;
  *cursor = Sys_K::MemCpyFrom(text_, *cursor, size);
  text_[size] = 0;
  size_ = size;
}
