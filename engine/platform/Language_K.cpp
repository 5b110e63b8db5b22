#include "engine/platform/Language_K.h"

#include <cstdint>
#include <cstring>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/ConsoleSink_K.h"

namespace {

struct Text_K {
  int32_t id;
  char* text;
};

// The texts live on the engine heap until FreeLanguage, the first step of the
// program's close.
DynArray_K<Text_K, 32, 0, 0, 4>& Texts() {
  static DynArray_K<Text_K, 32, 0, 0, 4> texts;
  return texts;
}

int gLanguage = 0;
float gParameters[kMaxParameters] = {};
int gReadParameters = -1;

long Find(int id) {
  const auto& t = Texts();
  for (long i = 0; i < t.GetSize(); ++i)
    if (t[i].id == id) return i;
  return -1;
}

}  // namespace

bool AddString(int id, const char* text) {
  if (!text) text = "";
  const unsigned long len = std::strlen(text);
  char* copy = static_cast<char*>(K_Alloc(len + 1, "Language text", __FILE__, __LINE__, 4));
  if (!copy) {
    ConsoleSink_K::PrintErrorString(0, "AddString: no room for text %d", id);
    return false;
  }
  std::memcpy(copy, text, len + 1);
  auto& t = Texts();
  const long i = Find(id);
  if (i >= 0) {
    K_Free(t[i].text);
    t[i].text = copy;
    return true;
  }
  const long before = t.GetSize();
  t.Add(Text_K{id, copy});
  if (t.GetSize() == before) {
    K_Free(copy);
    ConsoleSink_K::PrintErrorString(0, "AddString: the text table is full, text %d dropped", id);
    return false;
  }
  return true;
}

const char* GetString(int id) {
  const long i = Find(id);
  return i >= 0 ? Texts()[i].text : nullptr;
}

long GetStringCount() { return Texts().GetSize(); }

void SetLanguage(int language, long, long, long) { gLanguage = language; }

int GetLanguage() { return gLanguage; }

void FreeLanguage() {
  auto& t = Texts();
  for (long i = 0; i < t.GetSize(); ++i) K_Free(t[i].text);
  t.Flush();
}

bool FreeLanguageHandler() {
  FreeLanguage();
  return true;
}

bool AddParameters(int index, float value) {
  if (index < 0 || index >= kMaxParameters) {
    ConsoleSink_K::PrintErrorString(0, "AddParameters: parameter %d is outside 0 to %d", index, kMaxParameters - 1);
    return false;
  }
  gParameters[index] = value;
  return true;
}

float GetParameter(int index) { return index >= 0 && index < kMaxParameters ? gParameters[index] : 0.0f; }

void ReadParameters(int n) { gReadParameters = n; }

int GetReadParameters() { return gReadParameters; }

void ClearParameters() {
  for (float& p : gParameters) p = 0.0f;
  gReadParameters = -1;
}
