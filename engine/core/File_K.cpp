/*
 * Serves a file either from memory or through the open handle, and IsOpened() decides which. A
 * plain read-mode Open loads the whole file into an aligned heap buffer and closes the handle, so
 * later reads and seeks only move pos_ within data_. Write modes and MODE_KEEP_OPEN leave the
 * handle open and pass calls on to FileHdl_K. The text readers work on the loaded data alone, so
 * they need a loading Open or an Init first.
 */
#include "engine/core/File_K.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Memory_K.h"
#include "engine/core/Sys_K.h"

namespace {
inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsNumberChar(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E';
}
inline unsigned long Round32(unsigned long n) { return (n + 31) & ~31ul; }
}  // namespace

// The base destructor closes only the handle, so the buffer has to be released here.
File_K::~File_K() { Close(); }

bool File_K::Open(const char* name, unsigned long mode) {
  // Loaded data counts as open: until Close, another Open succeeds with the old contents, whatever
  // the name.
  if (data_) return true;
  if (!FileHdl_K::Open(name, mode)) return false;
  name_.StrCpy(name);
  pos_ = 0;
  size_ = 0;
  if (mode & MODE_WRITE && !(mode & MODE_READ)) return true;
  if (!(mode & MODE_READ)) return true;
  long size = FileHdl_K::GetSize();
  // size_ stays 0 here, so the text readers find nothing; Read and SeekTo go to the handle.
  if (mode & MODE_KEEP_OPEN) return true;
  if (size <= 0) {
    FileHdl_K::Close();
    return false;
  }
  data_ = static_cast<unsigned char*>(K_Alloc(Round32(size), "File_K", __FILE__, __LINE__, 32));
  if (!data_) {
    FileHdl_K::Close();
    return false;
  }
  long got = FileHdl_K::Read(data_, size);
  FileHdl_K::Close();
  if (got != size) {
    K_Free(data_);
    data_ = nullptr;
    return false;
  }
  // The true length, not the rounded allocation, so the padding is never served.
  size_ = static_cast<unsigned long>(size);
  pos_ = 0;
  return true;
}

bool File_K::Init(long size, const char* source) {
  if (data_) {
    K_Free(data_);
    data_ = nullptr;
  }
  size_ = 0;
  pos_ = 0;
  if (size < 0) return false;
  // The extra 32 bytes keep data_ non-null for an empty buffer: size 0 allocates 32 bytes, size 33
  // allocates 96.
  data_ = static_cast<unsigned char*>(K_Alloc(Round32(static_cast<unsigned long>(size)) + 32, "File_K", __FILE__,
                                              __LINE__, 32));
  if (!data_) return false;
  size_ = static_cast<unsigned long>(size);
  if (source && size) Sys_K::MemCpyFrom(data_, source, size_);
  return true;
}

bool File_K::Close() {
  bool ok = true;
  if (IsOpened()) ok = FileHdl_K::Close();
  if (data_) K_Free(data_);
  data_ = nullptr;
  size_ = 0;
  return ok;
}

// A short read from memory copies what is left and returns false, yet pos_ moves by the full n:
// with size_ 10, pos_ 8 and n 4, two bytes are copied and pos_ becomes 12.
bool File_K::Read(void* buffer, unsigned long n) {
  if (n == 0) return true;
  bool ok;
  if (IsOpened()) {
    ok = FileHdl_K::Read(buffer, static_cast<long>(n)) == static_cast<long>(n);
  } else if (pos_ >= size_) {
    // pos_ may lie past the end after a seek or short read; testing it first keeps size_ - pos_
    // from wrapping.
    ok = false;
  } else {
    // Only what lies inside the data is served.
    unsigned long avail = size_ - pos_;
    unsigned long take = n < avail ? n : avail;
    std::memcpy(buffer, data_ + pos_, take);
    ok = take == n;
  }
  pos_ += n;
  return ok;
}

bool File_K::Write(const void* data, unsigned long n) {
  if (n == 0) return true;
  return FileHdl_K::Write(data, static_cast<long>(n)) == static_cast<long>(n);
}

long File_K::GetCurPos() { return IsOpened() ? FileHdl_K::GetCurPos() : static_cast<long>(pos_); }

void File_K::SetCurPos(unsigned long pos) {
  pos_ = pos;
  if (IsOpened()) FileHdl_K::Seek(static_cast<long>(pos), 0);
}

long File_K::SeekTo(long offset, unsigned long whence) {
  if (IsOpened()) return FileHdl_K::Seek(offset, static_cast<long>(whence));
  // Whence 1 counts from the current position, 2 from the end, anything else from the start. With
  // size_ 100, offset -4 from the end gives 96. Results below 0 become 0, but those past the end
  // are kept.
  long base = whence == 1 ? static_cast<long>(pos_) : whence == 2 ? static_cast<long>(size_) : 0;
  long p = base + offset;
  pos_ = p < 0 ? 0 : static_cast<unsigned long>(p);
  return static_cast<long>(pos_);
}

long File_K::GetSize() { return IsOpened() ? FileHdl_K::GetSize() : static_cast<long>(size_); }

char File_K::ReadChar() {
  char c = 0;
  if (!Read(&c, 1)) return 0;
  return c;
}

bool File_K::GotoNextString() {
  while (pos_ < size_ && IsBlank(data_[pos_])) ++pos_;
  return pos_ < size_;
}

void File_K::Put(char* out, std::size_t capacity, std::size_t& len, char c, bool& cut) {
  // One byte stays free for the terminator: capacity 4 holds three characters. Callers still
  // consume the dropped ones, so the next read starts after the whole word.
  if (len + 1 < capacity) {
    out[len++] = c;
  } else {
    cut = true;
  }
}

void File_K::ReportCut(const char* what) const {
  std::fprintf(stderr, "File_K: %s too long in %s, cut\n", what, name_.Get()[0] ? name_.Get() : "(buffer)");
}

bool File_K::ReadString(char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  out[0] = 0;
  if (!GotoNextString()) return false;
  std::size_t len = 0;
  bool cut = false;
  while (pos_ < size_) {
    unsigned char c = data_[pos_++];
    if (IsBlank(c)) break;
    Put(out, capacity, len, static_cast<char>(c), cut);
  }
  out[len] = 0;
  if (cut) ReportCut("word");
  return true;
}

// Succeeds with an empty text when the next word starts with no number character, leaving that
// word unread; the numeric readers then give 0.
bool File_K::ReadStringNumber(char* out, std::size_t capacity) {
  if (capacity == 0 || !GotoNextString()) return false;
  std::size_t len = 0;
  bool cut = false;
  while (pos_ < size_ && IsNumberChar(data_[pos_])) Put(out, capacity, len, static_cast<char>(data_[pos_++]), cut);
  out[len] = 0;
  if (cut) ReportCut("number");
  return true;
}

bool File_K::ReadFloat(float* f) {
  char text[256];
  if (!ReadStringNumber(text, sizeof text)) return false;
  *f = static_cast<float>(std::atof(text));
  return true;
}

// Text such as "3.7" is consumed whole but yields 3, as atoi stops at the point.
bool File_K::ReadInt(long* v) {
  char text[256];
  if (!ReadStringNumber(text, sizeof text)) return false;
  *v = std::atoi(text);
  return true;
}

bool File_K::ReadInt(unsigned long* v) {
  char text[256];
  if (!ReadStringNumber(text, sizeof text)) return false;
  *v = static_cast<unsigned long>(static_cast<long>(std::atoi(text)));
  return true;
}

bool File_K::ReadShort(unsigned short* v) {
  char text[256];
  if (!ReadStringNumber(text, sizeof text)) return false;
  *v = static_cast<unsigned short>(std::atoi(text));
  return true;
}

bool File_K::ReadStringUnderQuote(char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  const unsigned long mark = pos_;
  if (!GotoNextString()) {
    out[0] = 0;
    return false;
  }
  if (data_[pos_] != '"') {
    // Unquoted text is read as a plain word, so quotes are optional for the caller.
    pos_ = mark;
    return ReadString(out, capacity);
  }
  ++pos_;
  std::size_t len = 0;
  bool cut = false;
  // Up to the closing quote, or the end of the data when none follows.
  while (pos_ < size_ && data_[pos_] != '"') Put(out, capacity, len, static_cast<char>(data_[pos_++]), cut);
  if (pos_ < size_) ++pos_;
  out[len] = 0;
  if (cut) ReportCut("quoted text");
  return true;
}

bool File_K::ReadLine(char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  out[0] = 0;
  if (Exhausted()) return false;
  std::size_t len = 0;
  bool cut = false;
  while (pos_ < size_) {
    unsigned char c = data_[pos_++];
    if (c == '\r' || c == '\n') break;
    Put(out, capacity, len, static_cast<char>(c), cut);
  }
  out[len] = 0;
  if (cut) ReportCut("line");
  // Swallows the '\n' of a "\r\n" pair, but also empty lines and the next line's indentation:
  // "a\r\n\r\n  b" reads as "a", then "b".
  GotoNextString();
  return true;
}
