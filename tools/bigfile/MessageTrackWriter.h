#pragma once
// Writes a message track in its stream form: a key count, then per key its
// time, a message count and the 20-byte messages (id, parameter, second
// parameter, value, name id), all big-endian.
#include <cstdint>
#include <vector>

struct MessageRecord {
  int32_t id = 0;
  uint32_t param = 0;
  uint32_t param2 = 0;
  float value = 0.0f;
  uint32_t name = 0;
};

struct MessageKeyRecord {
  float time = 0.0f;
  std::vector<MessageRecord> messages;
};

std::vector<uint8_t> WriteMessageTrack(const std::vector<MessageKeyRecord>& keys);
// Appends the same to a record being written.
void AppendMessageTrack(std::vector<uint8_t>& bytes, const std::vector<MessageKeyRecord>& keys);
