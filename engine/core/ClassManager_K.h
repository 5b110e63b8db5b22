#pragma once
// Class registry, handle table and resource loader. For now only the per-frame update and the collected-this-frame flag that the frame loop reads.
#include "engine/core/Memory_K.h"
#include "engine/core/String_K.h"

class ClassManager_K : public MemObject_K {
 public:
  virtual ~ClassManager_K() = default;
  virtual void Update() {}
  bool IsBigFileOpened() const { return bigFileReading; }
  // Set at the end of every handle collection; the frame loop reads and clears it.
  bool collectedThisFrame = false;
  // Big-file paths and modes, set by the path commands.
  String_K<256> bigFilePrefix;
  String_K<256> bigFileDir;
  bool bigFileWrite = false;
  bool bigFileRead = false;
  bool bigFileReading = false;
};
