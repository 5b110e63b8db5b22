#pragma once
// The console's save manager: the game's save files in its data folder of the
// internal flash memory, with the save banner that the console's data screen
// shows. Every operation is synchronous and keeps no file open; each flash
// step is tried up to ten times before the operation gives its code. A save
// replaces the old file only once the new one is wholly written, so a failed
// save leaves the old one as it was (and a first save no file of its name).
// A save that fails and a load that is refused are reported on the console
// with the file and the reason.
#include <cstdint>

#include "engine/platform/SaveGame_K.h"

class RVMcManager_K : public SaveGame_K {
 public:
  static constexpr long kTries = 10;
  static constexpr long kBlockBytes = 16384;
  static constexpr long kBlocksPerUserBlock = 8;
  static constexpr long kBannerBytes = 61600;
  static constexpr long kBannerHeaderBytes = 160;
  static constexpr long kBannerPictureBytes = kBannerBytes - kBannerHeaderBytes;
  static constexpr long kBannerBlocks = (kBannerBytes + kBlockBytes - 1) / kBlockBytes;
  static constexpr long kMaxListed = 4;  // the game has four slots
  static constexpr const char* kBannerName = "banner.bin";

  bool Init() override;
  void SetGameName(char* name) override;
  void SetCountry(MCCOUNTRY country) override { country_ = country; }
  void SetProductNumber(char* number) override;
  void SetTitleName(char* title) override;
  long SaveFile(char* path, void* data, long size) override;
  long LoadFile(char* path, void* destination, long size) override;
  long DelFile(char* path) override;
  long DelFileA(char* path) override { return DelFile(path); }
  long GetCardFreeSpace() override;
  long CalculateSpaceNeeded(long size, long* needed) override;
  long QueryFile(char* path) override;
  long GetDirectory(FileInfo_K* entries, long count) override;
  long CanSaveFile(long size, long& userBlocks) override;
  long FormatCard() override { return 0; }
  long CreateDirectoryA() override { return -1; }
  long UnFormatCard() override { return 0; }
  bool IsNewCardConnected() override { return false; }
  void ResetManageMC() override;

  // Writes the banner file when it is missing, or is there without the
  // banner's length and contents; true when a whole banner is there.
  bool CreateBannerIfNeeded();
  // The banner file's bytes: header (title by the system language, comment,
  // icon speeds) and our pictures.
  static void BuildBanner(uint8_t* out);
  // Whether kBannerBytes stored bytes are our banner (in either title).
  static bool BannerChecks(const uint8_t* stored);
  const char* GetGameSaveDirPath() const { return gameSaveDirPath_; }

 private:
  bool BannerPresent();
  char gameSaveDirPath_[64] = {};
};
