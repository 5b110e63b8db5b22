/*
 * Keeps a stepped track of resource references in one 32-bit word per key, which is a name id
 * after Load and a handle after UpdateLinks. UpdateLinks must therefore run before MarkHandles or
 * GetValue, as both take the word for a handle.
 */
#include "engine/animation/KeyframerHdl_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

bool KeyframerHdl_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, nullptr, owner, "KeyframerHdl_K");
}

void KeyframerHdl_K::UpdateLinks() {
  for (long i = 0; i < GetNbKeys(); ++i) {
    BaseObject_KHdl h;
    h.SetWord((*this)[i].handle);
    // Without a class manager the word becomes null, so that no name id is left to be read as a
    // handle.
    if (gCore->ClassMgr)
      gCore->ClassMgr->UpdateLink(h);
    else
      h.SetNull();
    (*this)[i].handle = h.GetWord();
  }
}

void KeyframerHdl_K::MarkHandles() const {
  if (!gCore->ClassMgr) return;
  for (long i = 0; i < GetNbKeys(); ++i) {
    BaseObject_KHdl h;
    h.SetWord((*this)[i].handle);
    if (!h.IsNull()) gCore->ClassMgr->MarkHandles(h);
  }
}

long KeyframerHdl_K::GetValue(float t, BaseObject_KHdl& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeySpan_K span = Seek(GetArrayPtr(), n, t, hint);
  out.SetWord((*this)[span.key].handle);
  return span.hint;
}
