#pragma once
// Writes skeleton records: the data of a Skel_K resource, after its link
// stream. Bones are records of 248 bytes (a user-define link, the 160-byte
// bone image, the world matrix, four file indices and the name); spheres
// carried by bones take 28 bytes and boxes 76.
#include <cstdint>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct SkelBoneRecord {
  uint32_t userDefine = 0;  // name id of a UserDefine_K, 0 for none
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  uint32_t flags = 0;
  float translation[3] = {0, 0, 0};
  float worldRotation[4] = {0, 0, 0, 1};
  float reserved[3][3] = {};
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // File indices, negative for none.
  int32_t headSon = -1, parent = -1, next = -1, prev = -1;
  uint32_t name = 0;
  // The image's words that held the console's pointers and slot ids, in
  // image order; written as given, so that readers can be seen to pass them.
  uint32_t spare[7] = {};
};

struct SkelSphereRecord {
  float sphere[4] = {0, 0, 0, 1};
  uint32_t flags = 1;
  uint32_t name = 0;
  uint32_t bone = 0;  // name id of the bone that carries it
};

struct SkelBoxRecord {
  // Rows: axis i with the centre's i-th coordinate; then half sizes and radius.
  float box[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1.7320508f};
  uint32_t flags = 1;
  uint32_t name = 0;
  uint32_t bone = 0;
};

struct SkelRecord {
  ObjectDatasRecord base;
  float sphere[4] = {0, 0, 0, 1};
  std::vector<SkelBoneRecord> bones;
  std::vector<uint32_t> materials;   // name ids
  std::vector<uint32_t> subObjects;  // name ids of the pieces' instance data
  std::vector<std::vector<uint32_t>> boneLists;  // bone name ids per sub-object
  std::vector<uint32_t> morphTargets;            // morph mesh name ids
  std::vector<SkelSphereRecord> contactSpheres;
  std::vector<SkelSphereRecord> namedSpheres;
  std::vector<SkelBoxRecord> boxes;
  // Written instead of the true bone count when set, to make bad records.
  int64_t boneCountOverride = -1;

  // Appends a bone under the bone of file index `parent` (-1: a root), as its
  // last son, with the links of both kept consistent; returns its index.
  int AddBone(uint32_t name, int parent, float x = 0, float y = 0, float z = 0);
};

std::vector<uint8_t> WriteSkelRecord(const SkelRecord& record);
