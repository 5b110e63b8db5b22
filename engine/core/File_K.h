#pragma once
// The whole-file reader: loads a file (or takes a buffer read elsewhere) and
// serves bytes, words, numbers, quoted texts and lines from it. Every text
// parser of the engine reads through these token readers, so their separator
// and quote rules are the engine's text syntax. A token reader never writes
// more than its output's capacity: a longer word is cut and reported.
#include "engine/core/FileHdl_K.h"
#include "engine/core/String_K.h"

class File_K : public FileHdl_K {
 public:
  // Output capacity the token readers assume when the caller gives none.
  static constexpr std::size_t kTokenCapacity = 256;

  File_K() = default;
  ~File_K() override;

  bool Open(const char* name, unsigned long mode);
  // Takes size bytes of text (copied when source is given) to parse.
  bool Init(long size, const char* source);
  bool Close();

  bool Read(void* buffer, unsigned long size);
  bool Write(const void* data, unsigned long size);
  void Flush() {}
  long GetCurPos();
  void SetCurPos(unsigned long pos);
  long SeekTo(long offset, unsigned long whence);
  long GetSize();
  bool IsEOF() const { return data_ && pos_ == size_; }

  // Token readers. Blanks are space, tab, carriage return and line feed.
  char ReadChar();
  bool GotoNextString();
  bool ReadString(char* out, std::size_t capacity = kTokenCapacity);
  bool ReadStringNumber(char* out, std::size_t capacity = kTokenCapacity);
  bool ReadFloat(float* f);
  bool ReadInt(long* v);
  bool ReadInt(unsigned long* v);
  bool ReadShort(unsigned short* v);
  bool ReadStringUnderQuote(char* out, std::size_t capacity = kTokenCapacity);
  bool ReadLine(char* out, std::size_t capacity = kTokenCapacity);

  const unsigned char* GetData() const { return data_; }
  const char* GetName() const { return name_.Get(); }

  static bool DoFileExists(const char* name) { return FileHdl_K::DoFileExists(name); }

 private:
  bool Exhausted() const { return pos_ >= size_; }
  // Appends c to out unless full; reports a cut once per token.
  static void Put(char* out, std::size_t capacity, std::size_t& len, char c, bool& cut);
  void ReportCut(const char* what) const;

  unsigned char* data_ = nullptr;
  unsigned long size_ = 0;
  unsigned long pos_ = 0;
  String_K<512> name_;
};
