#pragma once
// The engine's save-storage interface. The generic manager answers every
// operation with success and does nothing, so a platform without save data
// still runs; a platform's save manager overrides what its storage does.
// Operations return small result codes: 0 success, 6 cannot open (or delete),
// 7 cannot write, 8 short read, 14 no memory, 22/24/25/26 the space checks.
#include <cstdint>
#include <cstring>

#include "engine/core/Memory_K.h"

class ABC_Agent;

// A save date: hour, minute, second, day, month, a pad byte, year.
struct SaveDate_K {
  uint8_t hour = 0, minute = 0, second = 0, day = 0, month = 0, pad = 0;
  uint16_t year = 0;
};

// One directory entry of the save storage.
struct FileInfo_K {
  char name[32] = {};
  SaveDate_K date;
  int32_t size = 0;
};

using MCCOUNTRY = int32_t;

class SaveGame_K : public MemObject_K {
 public:
  // The maker's name: the title text until a title is set, then its tail.
  static constexpr char kCompany[] = "Tyrno Studio.";

  enum Result : long {
    kOk = 0,
    kCannotOpen = 6,
    kCannotWrite = 7,
    kShortRead = 8,
    kNoMemory = 14,
    kCheckFailed = 22,
    kNoSystemInodes = 24,
    kNoSystemSpace = 25,
    kNoGameSpace = 26,
  };

  SaveGame_K() { std::memcpy(titleName_, kCompany, sizeof kCompany); }
  virtual ~SaveGame_K() = default;
  virtual bool Init() { return true; }
  virtual void Shut() {}
  virtual void SetGameName(char*) {}
  virtual void SetCountry(MCCOUNTRY) {}
  virtual void SetProductNumber(char*) {}
  virtual void SetTitleName(char*) {}
  virtual void SetFileComment(char*) {}
  virtual long SaveFile(char*, void*, long) { return 0; }
  virtual long SaveFileA(char* name, void* data, long size) { return SaveFile(name, data, size); }
  virtual long LoadFile(char*, void*, long) { return 0; }
  virtual long LoadFileA(char* name, void* data, long size) { return LoadFile(name, data, size); }
  virtual long DelFile(char*) { return 0; }
  virtual long DelFileA(char*) { return 0; }
  virtual void RefreshCards() {}
  virtual void RefreshCard() {}
  virtual long GetCardStatus() { return 0; }
  virtual long GetCardFreeSpace() { return 102400; }
  virtual long CalculateSpaceNeeded(long, long*) { return 0; }
  virtual long CalculateSpaceNeededForOneFile(long size) { return size; }
  virtual long QueryFile(char*) { return 0; }
  virtual long QueryFileDateAndSize(char*, SaveDate_K*, long*) { return 0; }
  virtual long GetDirectory(FileInfo_K*, long) { return 0; }
  virtual long GetActualFileSize(long size) { return size; }
  // Polls the operation in progress: state 2 is finished.
  virtual long CardSync(long& state, long& error) {
    state = 2;
    error = 0;
    return 2;
  }
  virtual long CanSaveFile(long, long& blocks) {
    blocks = 0;
    return 0;
  }
  virtual long FormatCard() { return 0; }
  virtual long FormatCardA() { return FormatCard(); }
  virtual long CreateDirectoryS() { return 0; }
  virtual long CreateDirectoryA() { return 0; }
  virtual long UnFormatCard() { return 0; }
  virtual bool IsNewCardConnected() { return true; }
  virtual long SetPortAndSlot(int, int) { return 0; }
  virtual void ResetManageMC() {}
  virtual void Update(float) {}
  virtual void RegisterAgentAndMessage(ABC_Agent*, int) {}

  const char* GetGameName() const { return gameName_; }
  const char* GetProductNumber() const { return productNumber_; }
  MCCOUNTRY GetCountry() const { return country_; }
  const char* GetTitleName() const { return titleName_; }

 protected:
  int32_t kind_ = 2;
  char gameName_[32] = {};
  char productNumber_[32] = {};
  MCCOUNTRY country_ = 0;
  int32_t reserved_[4] = {};
  char reservedText_[96] = {};
  char titleName_[64] = {};
  int32_t reservedWord_ = 0;
};
