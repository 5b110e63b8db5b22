/*
 * Finds a keyword line in the text attached to a node and hands back its values as strings.
 * EXT_Getparameter tries the node's own text, then that of its level-of-detail object; Search
 * walks the lines of one text and EXT_InterpLine cuts each into words. Light volumes are passed on
 * separately, to the node's object data.
 */
#include "game/core/ExtScript_G.h"

#include <cstring>
#include <strings.h>

#include "engine/agents/Agent_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Node_K.h"

void EXT_InterpLine(const char* line, char* w0, char* w1, char* w2, char* w3, char* w4) {
  char* words[5] = {w0, w1, w2, w3, w4};
  // Emptied before anything else, so missing words read as empty strings, even for a null line.
  for (char* w : words) w[0] = 0;
  if (!line) return;
  int word = 0;
  long length = 0;
  for (const char* c = line; *c && *c != '\n'; ++c) {
    if (*c == ' ' || *c == '\t') {
      if (length > 0) {
        // The length also counts dropped characters, so it is clamped: an 80-character word is
        // terminated at index 63.
        if (word < 5) words[word][length < kExtWordSize ? length : kExtWordSize - 1] = 0;
        ++word;
        length = 0;
      }
      continue;
    }
    if (word < 5 && length < kExtWordSize - 1) words[word][length] = *c;
    ++length;
  }
  // The last word has no blank after it to close it.
  if (length > 0 && word < 5) words[word][length < kExtWordSize ? length : kExtWordSize - 1] = 0;
}

namespace {

// Copies one line of a user-define text into a terminated buffer.
void CopyLine(const char* text, unsigned long length, char* out, unsigned long size) {
  const unsigned long n = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Searches one text; on a match copies the values asked (all three, or only
// value1 for the object's own text).
bool Search(UserDefine_K* text, const char* keyword, long occurrence, char* values[3], int nbValues) {
  if (!text || !keyword) return false;
  char line[1024];
  char w[5][kExtWordSize];
  long count = 0;
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    CopyLine(l, length, line, sizeof line);
    EXT_InterpLine(line, w[0], w[1], w[2], w[3], w[4]);
    if (strcasecmp(w[0], keyword)) continue;
    // Occurrences count from 0, so 1 picks the second match; a negative value takes the first.
    if (occurrence < 0 || occurrence == count) {
      // Copies whole 64-byte buffers, whatever the word's length. Without a match nothing is
      // written, so a caller's defaults survive.
      for (int i = 0; i < nbValues; ++i)
        if (values[i]) std::memcpy(values[i], w[i + 1], kExtWordSize);
      return true;
    }
    ++count;
  }
  return false;
}

}  // namespace

bool EXT_Getparameter(Node_K* node, const char* keyword, char* value1, long occurrence, char* value2,
                      char* value3) {
  if (!node) return false;
  char* values[3] = {value1, value2, value3};
  // The count restarts in the second text, where only value1 can be filled.
  if (Search(node->GetUserDefine(), keyword, occurrence, values, 3)) return true;
  Object_K* object = node->GetObject();
  if (object && object->GetType() == OBJ_TYPE_LOD)
    if (auto* lod = dynamic_cast<Lod_K*>(object)) return Search(lod->GetUserDefine(), keyword, occurrence, values, 1);
  return false;
}

void EXT_SetVolumeLight(Node_K* node, Agent_K* lightVolume, float factor) {
  if (!node || !lightVolume) return;
  auto* datas = dynamic_cast<LodData_K*>(node->GetObjectDatas());
  if (datas) datas->SetLightingData(node, lightVolume->GetNode().GetPtr(), factor);
}

void RegisterExternalScriptCommands() {}
