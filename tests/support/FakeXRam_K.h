#pragma once
// An auxiliary-memory manager over one block held in host memory, which
// counts how it is used and can refuse to hand the data out.
#include <vector>

#include "engine/core/XRamManager_K.h"

class FakeXRam_K : public XRamManager_K {
 public:
  long GetBlockSize(short) override { return static_cast<long>(data.size()); }
  void LockBlockAt(short, long frame) override {
    ++locks;
    lastFrame = frame;
  }
  unsigned char* Get(short, long frame) override {
    ++gets;
    lastFrame = frame;
    return refuse ? nullptr : data.data();
  }
  void EndGet(unsigned char*) override { ++endGets; }
  void FreeBlock(short block) override { freed.push_back(block); }

  std::vector<unsigned char> data;
  bool refuse = false;
  int locks = 0, gets = 0, endGets = 0;
  long lastFrame = -1;
  std::vector<short> freed;
};
