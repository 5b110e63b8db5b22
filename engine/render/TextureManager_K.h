#pragma once
// Turns bitmaps into textures of the graphics device and binds them to
// texture units. One record per bitmap bound since the last clean-up; free
// records are reused, and those not bound in the current frame are released
// when the renderer is minimised. A record is only a descriptor over the
// bitmap's pixels: its upload is made when the slot is set up and freed with
// the slot.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "host/gfx/Gfx.h"

class Bitmap_K;

struct Texture_K {
  host::gfx::TexDesc texObj;   // the texture descriptor over the bitmap's pixels
  uint8_t tlutFormat = 0;      // the palette descriptor: its layout and entries
  uint16_t tlutEntries = 0;
  host::gfx::TexId upload = 0; // the device's copy, 0 when none
  uint64_t device = 0;         // the serial of the device that holds it
  Bitmap_K* bitmap = nullptr;
  uint8_t used = 0;            // bound since the frame began
  uint8_t hasPalette = 0;
  uint8_t described = 0;       // the bitmap's format has a descriptor
};

class TextureManager_K : public MemObject_K {
 public:
  TextureManager_K() = default;
  ~TextureManager_K();
  TextureManager_K(const TextureManager_K&) = delete;
  TextureManager_K& operator=(const TextureManager_K&) = delete;

  bool Init() { return true; }
  // Gives the bitmap a slot when it has none (uploading its pixels), then
  // binds it to the unit with its palette.
  void LoadTexture(Bitmap_K* bitmap, uint8_t wrapS, uint8_t wrapT, uint8_t unit);
  // Releases a slot; an index past the records is ignored.
  void RemoveTexture(unsigned long slot);
  // Releases the slots not bound since the frame began and trims the arrays.
  bool Minimize();
  void BeginRender();
  void EndRender(long& a, long& b);

  long GetNbSlots() const { return nbSlots_; }
  long GetNbLive() const { return nbLive_; }
  const Texture_K* GetRecord(long slot) const { return slot >= 0 && slot < nbSlots_ ? &records_[slot] : nullptr; }

 private:
  void Release(long slot);

  DynArray_K<Texture_K, 8> records_;
  BitArray_K owned_;
  long nbSlots_ = 0;
  long nbLive_ = 0;
};
