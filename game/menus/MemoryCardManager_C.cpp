/*
 * Moves a save slot between the game's state and the storage through one heap buffer, which
 * SaveGame or LoadGame takes and Update releases. SaveGame fills and seals the image before it
 * starts the write, while LoadGame only starts the read. Update must then run repeatedly: it polls
 * the storage and, after a read, checks the image and hands it to the game. The pending flags tell
 * Update what to poll, and the start codes are kept so that a failure at the start can still be
 * reported later.
 */
#include "game/menus/MemoryCardManager_C.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/core/ScriptManager_G.h"

namespace {

constexpr long kSlotSize = CTFGameMgr_G::kSlotSize;
// Region flags of a PAL build.
constexpr uint64_t kPalFlags = 0x181;

CTFGameMgr_G* GameMgr() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? &sm->GetCTFGameMgr() : nullptr;
}

// Saving and loading both name the file here, so a load opens what a save wrote: slot 0 is "Save
// Game 1", slot 3 "Save Game 4".
void SlotName(long slot, char (&name)[32]) { std::snprintf(name, sizeof name, "Save Game %ld", slot + 1); }

// The banner texts are the game's own texts: copies, since the storage
// takes them writable.
void PassText(void (SaveGame_K::*set)(char*), int textId) {
  char text[256];
  // The text goes through %s because a percent sign in it would otherwise be read as a format.
  std::snprintf(text, sizeof text, "%s", TT(textId));
  (gData.SavingMgr->*set)(text);
}

}  // namespace

BaseObject_K* MemoryCardManager_C::NewObject() { return NewObjectOf<MemoryCardManager_C>(); }

MemoryCardManager_C::~MemoryCardManager_C() { FreeBuffer(); }

void MemoryCardManager_C::Init() {
  Manipulator_K::Init();
  SetGroup(ag_first_group);
  // Copies six bytes, the five digits and their terminator; InitLanguageMC passes this array on,
  // so Init has to run first.
  std::memcpy(productNumber_, kProductNumber, sizeof kProductNumber);
  if (gData.SavingMgr) gData.SavingMgr->SetPortAndSlot(0, 0);
  lastSlot_ = 0;
  loadPending_ = writePending_ = 0;
  loadState_ = loadError_ = loadStart_ = writeStart_ = 0;
  buffer_ = nullptr;
}

void MemoryCardManager_C::InitLanguageMC() {
  SaveGame_K* mc = gData.SavingMgr;
  if (!mc) return;
  // One shared bit is enough: flags of 0x80 give 0x80 & 0x181 = 0x80, which counts as PAL.
  const bool pal = (gData.PlatformFlags & kPalFlags) != 0;
  PassText(&SaveGame_K::SetGameName, pal ? 4 : 3);
  mc->SetCountry(pal ? 1 : 2);
  mc->SetProductNumber(productNumber_);
  PassText(&SaveGame_K::SetTitleName, pal ? 2 : 1);
}

bool MemoryCardManager_C::TakeBuffer() {
  if (!buffer_)
    buffer_ = static_cast<unsigned char*>(K_Alloc(kSlotSize, "Anonymous Alloc", "MemoryCardMgr_G", __LINE__, 4));
  if (!buffer_) Console_K::PrintErrorString(~0ull, "MemoryCardManager_C: no memory for a slot image");
  return buffer_ != nullptr;
}

void MemoryCardManager_C::FreeBuffer() {
  if (buffer_) K_Free(buffer_);
  buffer_ = nullptr;
}

long MemoryCardManager_C::SaveGame(long slot, long part) {
  SaveGame_K* mc = gData.SavingMgr;
  CTFGameMgr_G* game = GameMgr();
  if (!mc || !game || slot < 0 || slot >= kNbSlots || part < 0 || part > 4) {
    Console_K::PrintErrorString(~0ull, "Save: slot %ld, part %ld: no such slot or part", slot, part);
    return SaveGame_K::kCannotWrite;
  }
  if (!TakeBuffer()) return SaveGame_K::kNoMemory;
  // Zeroed first so that bytes the chosen part leaves alone do not carry over from an earlier
  // image.
  std::memset(buffer_, 0, kSlotSize);
  long size = 0;
  switch (part) {
    case 0:
      size = game->SaveDataToBuffer(buffer_);
      break;
    case 1:
      game->UpdateShopBuffer(buffer_);
      break;
    case 2:
      game->UpdateScoresBuffer(buffer_);
      break;
    case 3:
      game->UpdateShopBuffer(buffer_);
      game->UpdateScoresBuffer(buffer_);
      game->UpdateConfigBuffer(buffer_);
      break;
    default:
      game->UpdateConfigBuffer(buffer_);
      break;
  }
  // Only part 0 yields a size to check; zero and negative sizes are refused along with those that
  // reach the limit.
  if (part == 0 && (size <= 0 || size >= CTFGameMgr_G::kMaxBufferSize)) {
    // A buffer that did not fit would run into the marker and checksum:
    // the slot keeps what it holds.
    ExceptionFonc_K("size<BUFFER_INFO_MISSION_SHIFT", "MemoryCardMgr_G", __LINE__, "Le buffer de sauvegarde est pété");
    FreeBuffer();
    return SaveGame_K::kCannotWrite;
  }
  SlotImage_G::Finish(buffer_);
  char name[32];
  SlotName(slot, name);
  char comment[64];
  std::snprintf(comment, sizeof comment, "%ld - %s", slot + 1, game->GetProfileName());
  mc->SetFileComment(comment);
  // A failure is reported by the storage, which knows why; the code goes
  // back to the caller and stays for GetSaveSync.
  writeStart_ = static_cast<int32_t>(mc->SaveFileA(name, buffer_, kSlotSize));
  // Set even when the start failed: the buffer stays allocated until Update sees state 2 and
  // releases it.
  writePending_ = 1;
  if (writeStart_ == 0) {
    lastSlot_ = static_cast<int32_t>(slot);
    if (gData.Cons) gData.Cons->MessageBold("MemoryCard: %s written", name);
  }
  return writeStart_;
}

long MemoryCardManager_C::LoadGame(long slot) {
  SaveGame_K* mc = gData.SavingMgr;
  if (!mc || slot < 0 || slot >= kNbSlots) {
    Console_K::PrintErrorString(~0ull, "Load: slot %ld: no such slot", slot);
    return SaveGame_K::kCannotOpen;
  }
  if (!TakeBuffer()) return SaveGame_K::kNoMemory;
  char name[32];
  SlotName(slot, name);
  loadStart_ = static_cast<int32_t>(mc->LoadFileA(name, buffer_, kSlotSize));
  loadPending_ = 1;
  // 1 means under way; Update moves it to 2, and GetLoadSync back to 0 once the result is taken.
  loadState_ = 1;
  if (loadStart_ == 0) lastSlot_ = static_cast<int32_t>(slot);
  return loadStart_;
}

void MemoryCardManager_C::Update(float) {
  SaveGame_K* mc = gData.SavingMgr;
  if (!mc) return;
  if (loadPending_) {
    long state = 0, error = 0;
    mc->CardSync(state, error);
    if (state == 2) {
      loadPending_ = 0;
      loadState_ = 2;
      // The storage's own error wins; with none, a failed start still shows through loadStart_ and
      // keeps the buffer from being applied.
      loadError_ = static_cast<int32_t>(error ? error : loadStart_);
      if (loadError_ == 0 && buffer_) {
        CTFGameMgr_G* game = GameMgr();
        // The marker is tested as well as the checksum: a slot that fails
        // either is not applied, and stays in the memory as it is.
        if (!SlotImage_G::IsWhole(buffer_)) {
          loadedDamaged_ = 1;
          Console_K::PrintErrorString(~0ull, "Load: Save Game %d is damaged (marker or checksum): not loaded",
                                      lastSlot_ + 1);
        } else {
          // Reads as (game && result > 0) ? 0 : 1, so a missing game manager or a result of 0
          // marks the data as damaged too.
          loadedDamaged_ = game && game->LoadDataFromBuffer(buffer_, false, true) > 0 ? 0 : 1;
        }
      }
      FreeBuffer();
    }
  }
  if (writePending_) {
    long state = 0, error = 0;
    mc->CardSync(state, error);
    if (state == 2) {
      writePending_ = 0;
      FreeBuffer();
    }
  }
}

void MemoryCardManager_C::GetSaveSync(long& state, long& error) {
  SaveGame_K* mc = gData.SavingMgr;
  state = 2;
  error = writeStart_;
  if (!mc) return;
  long e = 0;
  mc->CardSync(state, e);
  error = e ? e : writeStart_;
}

void MemoryCardManager_C::GetLoadSync(long& state, long& error) {
  error = 0;
  if (loadState_ == 2) {
    state = 2;
    error = loadError_;
    // The result is handed out once: unless a new load has begun, the next call gives state 0 and
    // error 0.
    loadState_ = 0;
    return;
  }
  state = loadPending_ ? 1 : 0;
}
