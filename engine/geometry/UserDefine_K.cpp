/*
 * Turns a node's stored text into separate command lines and hands them out one by one. Load finds
 * the text's extent within the record and passes it to SetText, which copies it and has
 * MakeCommandList rewrite the copy. GetFirstCommand and GetNextCommand then share one read
 * position, so two walks over the same object cannot be interleaved. The pointers they return lie
 * inside the owned buffer and die with the next SetText or Free.
 */
#include "engine/geometry/UserDefine_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

void UserDefineCmd_K::Free() {
  K_Free(text_);
  text_ = nullptr;
  length_ = 0;
  position_ = 0;
}

bool UserDefineCmd_K::SetText(const char* text, long length) {
  Free();
  // An empty text counts as success and leaves no buffer, so the first query returns null.
  if (length <= 0) return true;
  text_ = static_cast<char*>(K_Alloc(static_cast<unsigned long>(length), "Anonymous Alloc", __FILE__, __LINE__, 4));
  if (!text_) return false;
  std::memcpy(text_, text, static_cast<size_t>(length));
  length_ = length;
  MakeCommandList();
  // MakeCommandList frees everything when its own allocation fails, so the pointer tells whether
  // the conversion worked.
  return text_ != nullptr;
}

// Works in two passes, the first sizing the output and the second filling it. "[a;b]" has 5
// characters and gives n = 4 (a, line feed, carriage return, b), stored in 5 bytes with the final
// NUL. Both passes must treat each character alike, or the fill would overrun the buffer.
void UserDefineCmd_K::MakeCommandList() {
  if (!text_) return;
  long n = 0;
  for (long i = 0; i < length_; ++i) {
    const char c = text_[i];
    if (c == ';')
      n += 2;
    else if (c != '[' && c != ']')
      ++n;
  }
  char* out = static_cast<char*>(K_Alloc(static_cast<unsigned long>(n + 1), "Anonymous Alloc", __FILE__, __LINE__, 4));
  if (!out) {
    Free();
    return;
  }
  long o = 0;
  for (long i = 0; i < length_; ++i) {
    const char c = text_[i];
    if (c == ';') {
      out[o++] = '\n';
      out[o++] = '\r';
    } else if (c != '[' && c != ']') {
      out[o++] = c;
    }
  }
  out[o] = 0;
  K_Free(text_);
  text_ = out;
  length_ = n;
  position_ = 0;
}

const char* UserDefineCmd_K::GetFirstCommand(unsigned long& length) {
  position_ = 0;
  return GetNextCommand(length);
}

// On a, line feed, carriage return, b the first call returns "a" with length 1 and moves the
// position to 3; the next returns "b", and the one after that null. A text that starts with ';'
// yields a first line of length 0, so callers must test the pointer, not the length, for the end.
const char* UserDefineCmd_K::GetNextCommand(unsigned long& length) {
  length = 0;
  if (!text_ || position_ >= length_) return nullptr;
  const long start = position_;
  long end = start;
  while (end < length_ && text_[end] != '\n') ++end;
  length = static_cast<unsigned long>(end - start);
  long p = end;
  while (p < length_ && (text_[p] == '\n' || text_[p] == '\r' || text_[p] == ' ')) ++p;
  position_ = p;
  return text_ + start;
}

BaseObject_K* UserDefine_K::NewObject() { return NewObjectOf<UserDefine_K>(); }

UserDefine_K::~UserDefine_K() { cmd_.Free(); }

void UserDefine_K::Load(void** cursor) {
  ClassManager_K* cm = gCore->ClassMgr;
  uint32_t length = 0;
  if (!cm || !cm->LoadU32(length, cursor)) return;
  const unsigned long room = cm->LoadRoom(*cursor);
  const char* text = static_cast<const char*>(*cursor);
  unsigned long taken = length;
  unsigned long consumed = length;
  if (length == 0xFFFFFFFFu) {
    // A terminated text: its length is looked for within the record only,
    // and the terminator is consumed with it.
    const unsigned long limit = room == ~0ul ? ~0ul : room;
    unsigned long n = 0;
    while (n < limit && text[n]) ++n;
    if (n == limit) {
      ConsoleSink_K::PrintErrorString(0, "UserDefine_K %s: text without its terminator in the resource record",
                                  GetDebugName());
      cmd_.Free();
      return;
    }
    taken = n;
    consumed = n + 1;
  } else if (length > room) {
    ConsoleSink_K::PrintErrorString(0, "UserDefine_K %s: text length %u does not fit in the resource record",
                                GetDebugName(), length);
    cmd_.Free();
    return;
  }
  // The cursor moves on even if this copy fails for want of memory, so whatever follows in the
  // record is still read from the right place.
  cmd_.SetText(text, static_cast<long>(taken));
  *cursor = const_cast<char*>(text) + consumed;
}
