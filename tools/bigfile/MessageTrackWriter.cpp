/*
 * Flattens message keys into a byte stream by nested loops, each level preceded by its count.
 */
#include "tools/bigfile/MessageTrackWriter.h"

#include "tools/bigfile/RecordBytes.h"

// A key without messages still takes 8 bytes. One key with two messages makes 4 + 8 + 2 * 20 = 52
// bytes.
void AppendMessageTrack(std::vector<uint8_t>& bytes, const std::vector<MessageKeyRecord>& keys) {
  RecordBytes out{bytes};
  out.U32(static_cast<uint32_t>(keys.size()));
  for (const MessageKeyRecord& key : keys) {
    out.F32(key.time);
    out.U32(static_cast<uint32_t>(key.messages.size()));
    for (const MessageRecord& m : key.messages) {
      out.S32(m.id);
      out.U32(m.param);
      out.U32(m.param2);
      out.F32(m.value);
      out.U32(m.name);
    }
  }
}

std::vector<uint8_t> WriteMessageTrack(const std::vector<MessageKeyRecord>& keys) {
  std::vector<uint8_t> bytes;
  AppendMessageTrack(bytes, keys);
  return bytes;
}
