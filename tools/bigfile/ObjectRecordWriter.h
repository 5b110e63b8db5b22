#pragma once
// Writes the records every object and object data starts with: the object
// header of the link stream (own name, links, template data, then the 90-byte
// block) and the 20-byte data record.
#include <cstdint>
#include <vector>

struct ObjectHeaderRecord {
  uint32_t name = 0;
  std::vector<uint32_t> links;  // name ids, in stream order
  uint32_t templateData = 0;    // name id, 0 for none
  float sphere[4] = {0, 0, 0, 0};
  float box[16] = {};
  float fadeDist = 0.0f;
  uint32_t flags = 0xFFE30;
  uint16_t type = 0;
  // Written as the link count instead of links.size() when set, to make bad records.
  int64_t countOverride = -1;
};

struct ObjectDatasRecord {
  uint32_t flags = 0;
  float color[4] = {1, 1, 1, 1};
};

// Appends the header to out; returns the bytes appended.
std::size_t WriteObjectHeader(const ObjectHeaderRecord& record, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteObjectHeader(const ObjectHeaderRecord& record);
std::vector<uint8_t> WriteObjectDatas(const ObjectDatasRecord& record);
