#pragma once
// The save slots: four slot files in the console's internal memory, each a
// fixed-size image of the game's save buffer with a marker byte and a
// checksum, saved, loaded and polled through the engine's save storage. For
// now the save and load of a slot and the banner texts; the slot summaries
// and the dialogs' flows come with the save screens.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class MemoryCardManager_C : public Manipulator_K {
 public:
  static constexpr long kNbSlots = 4;
  static constexpr char kProductNumber[] = "32570";

  static BaseObject_K* NewObject();
  ~MemoryCardManager_C() override;
  void Init() override;
  void Reset() override {}
  // Finishes a load: a slot image whose marker and checksum hold replaces
  // the game's state; any other is refused and left in the memory.
  void Update(float dt) override;

  // The save banner's texts, country and product number.
  void InitLanguageMC();
  // Builds the slot's image (part 0 the whole game, 1 the shop, 2 the
  // scores, 3 shop, scores and options, 4 the options) and writes it; the
  // storage's result (0 written).
  long SaveGame(long slot, long part);
  // Reads the slot; the game's state is replaced by the next Update.
  long LoadGame(long slot);
  void GetSaveSync(long& state, long& error);
  void GetLoadSync(long& state, long& error);
  // A load has finished and its result is not taken yet.
  bool IsLoadFinished() const { return loadState_ == 2; }

  long GetLastSlot() const { return lastSlot_; }
  bool IsLoadedDataDamaged() const { return loadedDamaged_ != 0; }

 private:
  bool TakeBuffer();
  void FreeBuffer();

  char productNumber_[16] = {};
  int32_t lastSlot_ = 0;
  unsigned char* buffer_ = nullptr;
  uint8_t loadPending_ = 0;
  int32_t loadState_ = 0;
  int32_t loadError_ = 0;
  int32_t loadStart_ = 0;
  uint8_t writePending_ = 0;
  int32_t writeStart_ = 0;
  uint8_t loadedDamaged_ = 0;
};
