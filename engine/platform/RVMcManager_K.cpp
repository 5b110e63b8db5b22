#include "engine/platform/RVMcManager_K.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "host/flash/Flash.h"
#include "host/os/Options.h"
#include "host/syscfg/SysCfg.h"

namespace flash = host::flash;

namespace {

constexpr uint8_t kBannerPerm = 0x30;  // owner read and write
constexpr uint8_t kSavePerm = 0x34;    // owner read and write, group read
constexpr uint16_t kIconSpeeds = 0x5555;  // each of the eight icons at speed 1

// The product title; the Japanese one when the system speaks Japanese.
constexpr char16_t kTitle[] = u"Quorvellane";
constexpr char16_t kTitleJapanese[] = u"クオルヴェラーン";
constexpr char16_t kComment[] = u" ";

// The pictures: a 192×64 banner and eight 48×48 icon frames, in the
// console's 16-bit texel format (opaque texels: top bit set, five bits each
// of red, green, blue) stored in 4×4 tiles, big-endian.
constexpr int kBannerW = 192, kBannerH = 64, kIconW = 48, kIconH = 48, kIconFrames = 8;

uint16_t Texel(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint16_t>((v < 0 ? 0 : v > 255 ? 255 : v) >> 3); };
  return static_cast<uint16_t>(0x8000 | c(r) << 10 | c(g) << 5 | c(b));
}

template <typename Pixel>
uint8_t* PutPicture(uint8_t* out, int w, int h, Pixel pixel) {
  for (int ty = 0; ty < h; ty += 4)
    for (int tx = 0; tx < w; tx += 4)
      for (int y = ty; y < ty + 4; ++y)
        for (int x = tx; x < tx + 4; ++x) {
          const uint16_t v = pixel(x, y);
          *out++ = static_cast<uint8_t>(v >> 8);
          *out++ = static_cast<uint8_t>(v & 0xFF);
        }
  return out;
}

// A night-blue band fading to violet, crossed by a bright diamond and a
// horizon line; the icon is the diamond with a spark circling it.
uint16_t BannerPixel(int x, int y) {
  const int dx = x - 40 < 0 ? 40 - x : x - 40, dy = y - 32 < 0 ? 32 - y : y - 32;
  if (dx + dy < 22) return Texel(250 - 6 * (dx + dy), 220 - 4 * (dx + dy), 120);
  if (y == 44 || y == 45) return Texel(240, 200, 110);
  return Texel(20 + x / 3, 30 + y / 2, 90 + y * 2);
}

uint16_t IconPixel(int frame, int x, int y) {
  const int dx = x - 24 < 0 ? 24 - x : x - 24, dy = y - 24 < 0 ? 24 - y : y - 24;
  static constexpr int kSparkX[kIconFrames] = {24, 37, 42, 37, 24, 11, 6, 11};
  static constexpr int kSparkY[kIconFrames] = {6, 11, 24, 37, 42, 37, 24, 11};
  const int sx = x - kSparkX[frame], sy = y - kSparkY[frame];
  if (sx * sx + sy * sy < 16) return Texel(255, 255, 230);
  if (dx + dy < 14) return Texel(250 - 8 * (dx + dy), 215 - 5 * (dx + dy), 110);
  return Texel(25, 35 + y, 110 + y);
}

void PutU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v & 0xFF);
}

void CopyText(char* dst, std::size_t size, const char* text) { std::snprintf(dst, size, "%s", text); }

uint32_t Aligned32(long size) { return static_cast<uint32_t>((size + 31) & ~31L); }

std::string Join(const char* dir, const char* name) {
  char path[128];
  std::snprintf(path, sizeof path, "%s/%s", dir, name);
  return path;
}

// The banner file is built here and written from here; a stored banner is
// read into the other record to be checked.
uint8_t gBanner[RVMcManager_K::kBannerBytes];
uint8_t gStoredBanner[RVMcManager_K::kBannerBytes];

void BuildBannerIn(uint8_t* out, bool japanese) {
  flash::InitBanner(out, 0, japanese ? kTitleJapanese : kTitle, kComment);
  PutU16(out + flash::kBannerIconSpeedOffset, kIconSpeeds);
  uint8_t* p = PutPicture(out + RVMcManager_K::kBannerHeaderBytes, kBannerW, kBannerH, BannerPixel);
  for (int f = 0; f < kIconFrames; ++f)
    p = PutPicture(p, kIconW, kIconH, [f](int x, int y) { return IconPixel(f, x, y); });
}

long WholeBlocks(long bytes) { return (bytes + RVMcManager_K::kBlockBytes - 1) / RVMcManager_K::kBlockBytes; }

// Why a write failed, as the save's report gives it; needed is the space
// the save takes in all.
std::string WriteFailure(flash::Result why, long needed) {
  char text[96];
  if (why == flash::Result::NoSpace)
    std::snprintf(text, sizeof text, "no space left (%ld bytes needed)", needed);
  else
    std::snprintf(text, sizeof text, "cannot write: %s", flash::ToString(why));
  return text;
}

// The first failure of a write's steps (the create's is not one: a file
// already there is simply replaced).
flash::Result FirstFailure(std::initializer_list<flash::Result> steps) {
  for (flash::Result r : steps)
    if (r != flash::Result::Ok) return r;
  return flash::Result::IoError;  // every step answered, yet not every byte went
}

}  // namespace

bool RVMcManager_K::Init() {
  // A failed step is reported and start-up goes on without save data: every
  // later operation then fails with its own code.
  const std::string& folder = host::GetOptions().flash;
  int why = 0;
  if (!flash::Init(folder.c_str(), &why)) {
    ExceptionFonc_K("NANDInit()==NAND_RESULT_OK", "RVMcManager_K", __LINE__, "Initialisation Wii MemSave Failed !!!");
    ConsoleSink_K::PrintErrorString(0, "RVMcManager_K: the save folder \"%s\" cannot be used (%s); saving will fail",
                                    folder.c_str(), std::strerror(why ? why : EINVAL));
  }
  std::string home;
  if (flash::GetHomeDir(home) != flash::Result::Ok) {
    gameSaveDirPath_[0] = 0;
    ExceptionFonc_K("NANDGetCurrentDir(GameSaveDirPath)== NAND_RESULT_OK", "RVMcManager_K", __LINE__,
                    "DirInit Wii MemSave Failed !!!");
    ConsoleSink_K::PrintErrorString(0, "RVMcManager_K: no save directory; saving will fail");
  } else {
    CopyText(gameSaveDirPath_, sizeof gameSaveDirPath_, home.c_str());
  }
  return true;
}

void RVMcManager_K::SetGameName(char* name) {
  if (name) CopyText(gameName_, sizeof gameName_, name);
}

void RVMcManager_K::SetProductNumber(char* number) {
  if (number) CopyText(productNumber_, sizeof productNumber_, number);
}

void RVMcManager_K::SetTitleName(char* title) {
  if (!title) return;
  char padded[33];
  std::snprintf(padded, sizeof padded, "%-32.32s", title);
  std::snprintf(titleName_, sizeof titleName_, "%s%s", padded, kCompany);
}

void RVMcManager_K::BuildBanner(uint8_t* out) {
  BuildBannerIn(out, host::syscfg::GetLanguage() == host::syscfg::kJapanese);
}

bool RVMcManager_K::BannerChecks(const uint8_t* stored) {
  // Ours byte for byte, with the title of either language: the system's
  // language may have changed since it was written.
  BuildBannerIn(gBanner, false);
  if (std::memcmp(stored + kBannerHeaderBytes, gBanner + kBannerHeaderBytes, kBannerPictureBytes) != 0) return false;
  if (std::memcmp(stored, gBanner, kBannerHeaderBytes) == 0) return true;
  BuildBannerIn(gBanner, true);
  return std::memcmp(stored, gBanner, kBannerHeaderBytes) == 0;
}

bool RVMcManager_K::BannerPresent() {
  // A banner of the wrong length or contents (a write cut short by an older
  // build, a damaged file) counts as absent, so the next save writes it again.
  std::string home;
  if (flash::GetHomeDir(home) != flash::Result::Ok) return false;
  flash::File file;
  if (flash::Open(Join(home.c_str(), kBannerName).c_str(), flash::Mode::Read, file) != flash::Result::Ok) return false;
  uint32_t length = 0, got = 0;
  const bool read = flash::GetLength(file, length) == flash::Result::Ok && length == kBannerBytes &&
                    flash::Read(file, gStoredBanner, kBannerBytes, got) == flash::Result::Ok && got == kBannerBytes;
  flash::Close(file);
  return read && BannerChecks(gStoredBanner);
}

bool RVMcManager_K::CreateBannerIfNeeded() {
  if (BannerPresent()) return true;
  std::string home;
  if (flash::GetHomeDir(home) != flash::Result::Ok) return false;
  const std::string path = Join(home.c_str(), kBannerName);
  uint32_t answer = 0;
  if (flash::Check(kBannerBlocks, 1, answer) != flash::Result::Ok) {
    ConsoleSink_K::PrintErrorString(0, "Save: %s not written: the space check failed", kBannerName);
    return false;
  }
  // The create only reserves the name; it is already taken when a banner
  // that does not check is there, and the write then replaces that one.
  const flash::Result created = flash::Create(path.c_str(), kBannerPerm);
  flash::Result opened = flash::Result::IoError, wrote = flash::Result::IoError, closed = flash::Result::IoError;
  uint32_t written = 0;
  if (created == flash::Result::Ok || created == flash::Result::Exists) {
    flash::File file;
    opened = flash::Open(path.c_str(), flash::Mode::Write, file);
    if (opened == flash::Result::Ok) {
      BuildBanner(gBanner);
      wrote = flash::Write(file, gBanner, kBannerBytes, written);
      closed = flash::Close(file);
    }
  }
  // A failed write leaves no banner (or the one that did not check): the
  // next save tries again.
  if (closed == flash::Result::Ok && written == kBannerBytes) return true;
  const flash::Result why = created != flash::Result::Exists ? FirstFailure({created, opened, wrote, closed})
                                                             : FirstFailure({opened, wrote, closed});
  ConsoleSink_K::PrintErrorString(0, "Save: %s not written: %s", kBannerName,
                                  WriteFailure(why, kBannerBlocks * kBlockBytes).c_str());
  return false;
}

long RVMcManager_K::SaveFile(char* path, void* data, long size) {
  CreateBannerIfNeeded();
  // Every failure is reported once, with the file and why, after the tries.
  const char* name = path ? path : "(no name)";
  if (!path || size < 0 || size > 0x7FFFFFE0L || (size > 0 && !data)) {
    ConsoleSink_K::PrintErrorString(0, "Save: %s not written: cannot write: no data of %ld bytes", name, size);
    return kCannotWrite;
  }
  auto* buffer = static_cast<uint8_t*>(K_Alloc(Aligned32(size) ? Aligned32(size) : 32, "RVMcManager_K", __FILE__,
                                               __LINE__, 32));
  if (!buffer) {
    ConsoleSink_K::PrintErrorString(0, "Save: %s not written: no memory for the transfer buffer (%ld bytes)", name, size);
    return kNoMemory;
  }
  if (size > 0) std::memcpy(buffer, data, static_cast<std::size_t>(size));
  long result = kCannotWrite;
  flash::Result why = flash::Result::IoError;
  for (long i = 0; i < kTries && result != kOk; ++i) {
    flash::Create(path, kSavePerm);  // an existing file is simply replaced
    flash::File file;
    const flash::Result opened = flash::Open(path, flash::Mode::Write, file);
    if (opened != flash::Result::Ok) {
      why = opened;
      continue;
    }
    uint32_t written = 0;
    const flash::Result wrote = flash::Write(file, buffer, static_cast<uint32_t>(size), written);
    // The close puts the new contents in place only when all of them were
    // written; otherwise the old file stays.
    const flash::Result closed = flash::Close(file);
    if (closed == flash::Result::Ok && written == static_cast<uint32_t>(size))
      result = kOk;
    else
      why = FirstFailure({wrote, closed});
  }
  K_Free(buffer);
  if (result != kOk) {
    // The space a save takes in all: its blocks, and the banner's while it
    // is not in place.
    const long needed = (WholeBlocks(size) + (BannerPresent() ? 0 : kBannerBlocks)) * kBlockBytes;
    ConsoleSink_K::PrintErrorString(0, "Save: %s not written: %s", name, WriteFailure(why, needed).c_str());
  }
  return result;
}

long RVMcManager_K::LoadFile(char* path, void* destination, long size) {
  // Every refusal is reported once, with the file and why, after the tries;
  // the destination is then untouched.
  const char* name = path ? path : "(no name)";
  if (!path || size < 0 || size > 0x7FFFFFE0L || (size > 0 && !destination)) {
    ConsoleSink_K::PrintErrorString(0, "Load: %s cannot be read into %ld bytes: not loaded", name, size);
    return kCannotOpen;
  }
  auto* buffer = static_cast<uint8_t*>(K_Alloc(Aligned32(size) ? Aligned32(size) : 32, "RVMcManager_K", __FILE__,
                                               __LINE__, 32));
  if (!buffer) {
    ConsoleSink_K::PrintErrorString(0, "Load: %s: no memory for the transfer buffer (%ld bytes): not loaded", name, size);
    return kNoMemory;
  }
  long result = kCannotOpen;
  flash::Result why = flash::Result::IoError;
  uint32_t got = 0;
  for (long i = 0; i < kTries; ++i) {
    flash::File file;
    if (const flash::Result opened = flash::Open(path, flash::Mode::Read, file); opened != flash::Result::Ok) {
      why = opened;
      result = kCannotOpen;
      continue;
    }
    got = 0;
    flash::Read(file, buffer, static_cast<uint32_t>(size), got);
    flash::Close(file);
    if (got == static_cast<uint32_t>(size)) {
      if (size > 0) std::memcpy(destination, buffer, static_cast<std::size_t>(size));
      result = kOk;
      break;
    }
    result = kShortRead;
  }
  K_Free(buffer);
  if (result == kShortRead)
    ConsoleSink_K::PrintErrorString(0, "Load: %s is short (%u of %ld bytes): not loaded", name, got, size);
  else if (result == kCannotOpen)
    ConsoleSink_K::PrintErrorString(0, "Load: %s cannot be opened (%s): not loaded", name, flash::ToString(why));
  return result;
}

long RVMcManager_K::DelFile(char* path) {
  if (!path) return kCannotOpen;
  for (long i = 0; i < kTries; ++i)
    if (flash::Delete(path) == flash::Result::Ok) return kOk;
  return kCannotOpen;
}

long RVMcManager_K::GetCardFreeSpace() {
  uint64_t bytes = 0;
  uint32_t inodes = 0;
  if (flash::FreeSpace(bytes, inodes) != flash::Result::Ok) return 0;
  return bytes > 0x7FFFFFFFull ? 0x7FFFFFFFL : static_cast<long>(bytes);
}

long RVMcManager_K::CalculateSpaceNeeded(long size, long* needed) {
  if (needed) *needed = size > 0 ? (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes : 0;
  return kOk;
}

long RVMcManager_K::QueryFile(char* path) {
  flash::File file;
  if (!path || flash::Open(path, flash::Mode::Read, file) != flash::Result::Ok) return kCannotOpen;
  flash::Close(file);
  return kOk;
}

long RVMcManager_K::GetDirectory(FileInfo_K* entries, long count) {
  // At most the four slots are listed, and never more entries than the
  // caller holds.
  const long room = !entries || count < 0 ? 0 : count < kMaxListed ? count : kMaxListed;
  uint32_t n = 0;
  if (flash::ReadDir(gameSaveDirPath_, nullptr, n) != flash::Result::Ok || n == 0) return kOk;
  const uint32_t bytes = (13 * n + 31) & ~31u;
  auto* names = static_cast<char*>(K_Alloc(bytes, "RVMcManager_K", __FILE__, __LINE__, 32));
  if (!names) return kNoMemory;
  uint32_t got = n;
  if (flash::ReadDir(gameSaveDirPath_, names, got) != flash::Result::Ok) got = 0;
  long filled = 0;
  const char* name = names;
  for (uint32_t i = 0; i < got; ++i, name += std::strlen(name) + 1) {
    if (!std::strcmp(name, kBannerName)) continue;
    const std::string path = Join(gameSaveDirPath_, name);
    flash::Type type = flash::Type::None;
    if (flash::GetType(path.c_str(), type) != flash::Result::Ok || type != flash::Type::File) continue;
    if (filled == room) break;
    FileInfo_K& e = entries[filled++];
    e = FileInfo_K{};
    CopyText(e.name, sizeof e.name, name);
    e.date.day = 1;
    e.date.month = 1;
    flash::File file;
    if (flash::Open(path.c_str(), flash::Mode::Read, file) == flash::Result::Ok) {
      uint32_t length = 0;
      if (flash::GetLength(file, length) == flash::Result::Ok) e.size = static_cast<int32_t>(length);
      flash::Close(file);
    }
  }
  K_Free(names);
  return kOk;
}

long RVMcManager_K::CanSaveFile(long size, long& userBlocks) {
  const bool banner = BannerPresent();
  const long fileBlocks = size > 0 ? (size + kBlockBytes - 1) / kBlockBytes : 0;
  const long blocks = fileBlocks + (banner ? 0 : kBannerBlocks);
  userBlocks = (blocks + kBlocksPerUserBlock - 1) / kBlocksPerUserBlock;
  uint32_t answer = 0;
  if (flash::Check(static_cast<uint32_t>(blocks), banner ? 1 : 2, answer) != flash::Result::Ok) return kCheckFailed;
  if (answer & flash::kSystemBlocks) return kNoSystemSpace;
  if (answer & flash::kSystemInodes) return kNoSystemInodes;
  if (answer & (flash::kGameBlocks | flash::kGameInodes)) return kNoGameSpace;
  return kOk;
}

void RVMcManager_K::ResetManageMC() { WiiReturnMenuPressed = true; }
