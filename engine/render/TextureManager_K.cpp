#include "engine/render/TextureManager_K.h"

#include "engine/render/Bitmap_K.h"

namespace {

// The device that holds a record's upload, or null when it is gone.
host::gfx::Device* DeviceOf(const Texture_K& t) {
  host::gfx::Device* d = host::gfx::Current();
  return d && d->Serial() == t.device ? d : nullptr;
}

void DropUpload(Texture_K& t) {
  if (t.upload)
    if (host::gfx::Device* d = DeviceOf(t)) d->DeleteTexture(t.upload);
  t.upload = 0;
  t.device = 0;
}

}  // namespace

TextureManager_K::~TextureManager_K() {
  for (long i = 0; i < nbSlots_; ++i) {
    if (owned_.GetBit(i)) {
      if (records_[i].bitmap) records_[i].bitmap->SetTextureId(-1);
      owned_.ClearBit(i);
    }
    DropUpload(records_[i]);
  }
  owned_.Flush();
  records_.Flush();
}

void TextureManager_K::LoadTexture(Bitmap_K* bitmap, uint8_t wrapS, uint8_t wrapT, uint8_t unit) {
  if (!bitmap) return;
  host::gfx::Device* device = host::gfx::Current();
  long slot = bitmap->GetTextureId();
  // An id that names no slot of this bitmap (set before this manager existed)
  // is taken as none.
  if (slot != -1 && (slot < 0 || slot >= nbSlots_ || !owned_.GetBit(slot) || records_[slot].bitmap != bitmap)) slot = -1;
  if (slot == -1) {
    // The pixels need no write-back here: the device reads them from memory
    // as they are when it uploads below.
    slot = nbSlots_ ? owned_.FindFirstBit(false, 0) : -1;
    if (slot < 0 || slot >= nbSlots_) {
      if (nbSlots_ >= 0x7FFF || records_.Add(Texture_K{}) < 0 || !owned_.SetSize(nbSlots_ + 1)) return;
      slot = nbSlots_++;
    }
    ++nbLive_;
    owned_.SetBit(slot);
    bitmap->SetTextureId(static_cast<short>(slot));
    Texture_K& t = records_[slot];
    DropUpload(t);
    t.hasPalette = 0;
    uint8_t format = 0;
    switch (bitmap->GetFormat()) {
      case Bitmap_K::FMT_C4: format = host::gfx::kTexC4; break;
      case Bitmap_K::FMT_C8: format = host::gfx::kTexC8; break;
      case Bitmap_K::FMT_16BIT:
      case Bitmap_K::FMT_A4R4G4B4: format = host::gfx::kTexRGB5A3; break;
      case Bitmap_K::FMT_R5G6B5: format = host::gfx::kTexRGB565; break;
      case Bitmap_K::FMT_BGRA:
      case Bitmap_K::FMT_BGR: format = host::gfx::kTexRGBA8; break;
      case Bitmap_K::FMT_CMPR: format = host::gfx::kTexCMPR; break;
      case Bitmap_K::FMT_I8: format = host::gfx::kTexI8; break;
      default: break;  // no descriptor: the slot binds nothing
    }
    if (format) {
      host::gfx::TexDesc& d = t.texObj;
      d = host::gfx::TexDesc{};
      d.data = bitmap->GetDatas();
      d.bytes = bitmap->GetDataBytes();
      d.width = static_cast<uint16_t>(bitmap->GetWidth());
      d.height = static_cast<uint16_t>(bitmap->GetHeight());
      d.format = format;
      d.wrapS = wrapS;
      d.wrapT = wrapT;
      const bool linear = bitmap->GetFlags() & Bitmap_K::kFilterLinear;
      d.minFilter = d.magFilter = linear ? host::gfx::kLinear : host::gfx::kNear;
      if (format == host::gfx::kTexC4 || format == host::gfx::kTexC8) {
        // Each texture is decoded with its own palette, read in its own layout.
        t.hasPalette = 1;
        t.tlutEntries = format == host::gfx::kTexC4 ? 16 : 256;
        const uint8_t pf = bitmap->GetPalFormat();
        t.tlutFormat = pf == 2 ? host::gfx::kTlutRGB565 : pf == 3 ? host::gfx::kTlutRGBA8 : host::gfx::kTlutRGB5A3;
        d.tlut = bitmap->GetPalette();
        d.tlutBytes = d.tlut ? static_cast<std::size_t>(t.tlutEntries) * 4 : 0;
        d.tlutFormat = t.tlutFormat;
        d.tlutEntries = t.tlutEntries;
      }
      t.described = 1;
    } else {
      t.described = 0;
    }
  }
  Texture_K& t = records_[slot];
  t.bitmap = bitmap;
  t.used = 1;
  if (!device) return;
  // Uploaded once per device: at the slot's set-up, or at the first bind
  // after a device was opened (a refused upload is not tried again).
  if (t.described && t.device != device->Serial()) {
    t.upload = device->CreateTexture(t.texObj);
    t.device = device->Serial();
  }
  if (t.hasPalette) device->LoadTlut(0, t.tlutEntries);
  device->BindTexture(DeviceOf(t) ? t.upload : 0, unit);
}

void TextureManager_K::Release(long slot) {
  Texture_K& t = records_[slot];
  if (owned_.GetBit(slot)) {
    // Only a bitmap that owns the slot is told; a free record's bitmap may be gone.
    if (t.bitmap && t.bitmap->GetTextureId() == slot) t.bitmap->SetTextureId(-1);
    owned_.ClearBit(slot);
    --nbLive_;
  }
  t.bitmap = nullptr;
  t.used = 0;
  DropUpload(t);
}

void TextureManager_K::RemoveTexture(unsigned long slot) {
  if (slot >= static_cast<unsigned long>(nbSlots_)) return;
  Release(static_cast<long>(slot));
}

bool TextureManager_K::Minimize() {
  for (long i = 0; i < nbSlots_; ++i) {
    if (!owned_.GetBit(i)) continue;
    if (records_[i].used)
      records_[i].used = 0;
    else
      Release(i);
  }
  const long last = nbSlots_ ? owned_.FindLastBit(true, nbSlots_ - 1) : -1;
  if (last < 0) {
    for (long i = 0; i < nbSlots_; ++i) DropUpload(records_[i]);
    records_.Flush();
    owned_.Flush();
    nbSlots_ = nbLive_ = 0;
    return true;
  }
  for (long i = last + 1; i < nbSlots_; ++i) DropUpload(records_[i]);
  nbSlots_ = last + 1;
  records_.SetSize(nbSlots_);
  records_.Minimize();
  owned_.SetSize(nbSlots_);
  owned_.Minimize();
  return true;
}

void TextureManager_K::BeginRender() {
  for (long i = 0; i < nbSlots_; ++i)
    if (owned_.GetBit(i)) records_[i].used = 0;
}

void TextureManager_K::EndRender(long& a, long& b) { a = b = 0; }
