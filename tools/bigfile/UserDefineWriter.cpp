/*
 * Writes a text either behind its length or behind an all-ones length word with a closing NUL, so
 * an empty text takes four bytes or five.
 */
#include "tools/bigfile/UserDefineWriter.h"

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> WriteUserDefine(const std::string& text) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.U32(static_cast<uint32_t>(text.size()));
  out.Raw(text.data(), text.size());
  return bytes;
}

std::vector<uint8_t> WriteUserDefineTerminated(const std::string& text) {
  std::vector<uint8_t> bytes;
  RecordBytes out{bytes};
  out.U32(0xFFFFFFFFu);
  out.Raw(text.c_str(), text.size() + 1);
  return bytes;
}
