#include "engine/platform/RVMcManager_K.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// The banner file is built here once and written from here.
uint8_t gBanner[RVMcManager_K::kBannerBytes];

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
  const bool japanese = host::syscfg::GetLanguage() == host::syscfg::kJapanese;
  flash::InitBanner(out, 0, japanese ? kTitleJapanese : kTitle, kComment);
  PutU16(out + flash::kBannerIconSpeedOffset, kIconSpeeds);
  uint8_t* p = PutPicture(out + kBannerHeaderBytes, kBannerW, kBannerH, BannerPixel);
  for (int f = 0; f < kIconFrames; ++f)
    p = PutPicture(p, kIconW, kIconH, [f](int x, int y) { return IconPixel(f, x, y); });
}

bool RVMcManager_K::BannerPresent() {
  std::string home;
  flash::Type type = flash::Type::None;
  return flash::GetHomeDir(home) == flash::Result::Ok &&
         flash::GetType(Join(home.c_str(), kBannerName).c_str(), type) == flash::Result::Ok &&
         type != flash::Type::None;
}

bool RVMcManager_K::CreateBannerIfNeeded() {
  if (BannerPresent()) return true;
  std::string home;
  if (flash::GetHomeDir(home) != flash::Result::Ok) return false;
  const std::string path = Join(home.c_str(), kBannerName);
  uint32_t answer = 0;
  if (flash::Check(kBannerBlocks, 1, answer) != flash::Result::Ok) return false;
  if (flash::Create(path.c_str(), kBannerPerm) != flash::Result::Ok) return false;
  flash::File file;
  bool ok = flash::Open(path.c_str(), flash::Mode::Write, file) == flash::Result::Ok;
  if (ok) {
    BuildBanner(gBanner);
    uint32_t written = 0;
    flash::Write(file, gBanner, kBannerBytes, written);
    ok = flash::Close(file) == flash::Result::Ok && written == kBannerBytes;
  }
  // An empty banner left by a failed write would pass for a good one, and no
  // later save would write it again.
  if (!ok) flash::Delete(path.c_str());
  return ok;
}

long RVMcManager_K::SaveFile(char* path, void* data, long size) {
  CreateBannerIfNeeded();
  if (!path || size < 0 || size > 0x7FFFFFE0L || (size > 0 && !data)) return kCannotWrite;
  auto* buffer = static_cast<uint8_t*>(K_Alloc(Aligned32(size) ? Aligned32(size) : 32, "RVMcManager_K", __FILE__,
                                               __LINE__, 32));
  if (!buffer) return kNoMemory;
  if (size > 0) std::memcpy(buffer, data, static_cast<std::size_t>(size));
  long result = kCannotWrite;
  for (long i = 0; i < kTries && result != kOk; ++i) {
    flash::Create(path, kSavePerm);  // an existing file is simply replaced
    flash::File file;
    if (flash::Open(path, flash::Mode::Write, file) != flash::Result::Ok) continue;
    uint32_t written = 0;
    flash::Write(file, buffer, static_cast<uint32_t>(size), written);
    // The close puts the new contents in place only when all of them were
    // written; otherwise the old file stays.
    if (flash::Close(file) == flash::Result::Ok && written == static_cast<uint32_t>(size)) result = kOk;
  }
  K_Free(buffer);
  return result;
}

long RVMcManager_K::LoadFile(char* path, void* destination, long size) {
  if (!path || size < 0 || size > 0x7FFFFFE0L || (size > 0 && !destination)) return kCannotOpen;
  auto* buffer = static_cast<uint8_t*>(K_Alloc(Aligned32(size) ? Aligned32(size) : 32, "RVMcManager_K", __FILE__,
                                               __LINE__, 32));
  if (!buffer) return kNoMemory;
  long result = kCannotOpen;
  for (long i = 0; i < kTries; ++i) {
    flash::File file;
    if (flash::Open(path, flash::Mode::Read, file) != flash::Result::Ok) {
      result = kCannotOpen;
      continue;
    }
    uint32_t got = 0;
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
