#pragma once
// The generic save manager: every operation succeeds without doing anything,
// so a platform without save data still runs. Platform save managers inherit
// these as their defaults.
#include "engine/core/Memory_K.h"

class SaveGame_K : public MemObject_K {
 public:
  virtual ~SaveGame_K() = default;
  virtual bool Init() { return true; }
  virtual void Update(float) {}
  virtual void Shut() {}
  virtual bool IsNewCardConnected() { return true; }
  virtual long CalculateSpaceNeededForOneFile(long size) { return size; }
  virtual long CreateDirectoryA() { return 0; }
  virtual long CreateDirectoryS() { return 0; }
  virtual long QueryFile() { return 0; }
  virtual long QueryFileDateAndSize() { return 0; }
  virtual long CalculateSpaceNeeded() { return 0; }
  virtual long DelFileA() { return 0; }
  virtual long SaveFile() { return 0; }
  virtual void RefreshCard() {}
  virtual void RefreshCards() {}
  virtual void RegisterAgentAndMessage() {}
};
