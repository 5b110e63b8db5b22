#pragma once
// The designers' free text of a node: keyword lines separated by ';' that
// placed objects read their settings from. The text is converted once on
// loading into lines that callers walk with GetFirstCommand/GetNextCommand.
#include <cstdint>

#include "engine/core/BaseObject_K.h"

// Reader of a converted text, one command line at a time.
class UserDefineCmd_K : public MemObject_K {
 public:
  UserDefineCmd_K() = default;
  UserDefineCmd_K(const UserDefineCmd_K&) = delete;
  UserDefineCmd_K& operator=(const UserDefineCmd_K&) = delete;
  ~UserDefineCmd_K() { Free(); }

  // Takes a text of the given length (copied; no terminator needed).
  bool SetText(const char* text, long length);
  // Each ';' becomes a line feed and a carriage return, '[' and ']' go.
  void MakeCommandList();
  // The line's first character (not terminated) and its length in length;
  // null with length 0 past the end.
  const char* GetFirstCommand(unsigned long& length);
  const char* GetNextCommand(unsigned long& length);
  void Free();

  const char* GetText() const { return text_; }
  long GetLength() const { return length_; }

 private:
  char* text_ = nullptr;
  long length_ = 0;
  long position_ = 0;
};

class UserDefine_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();
  ~UserDefine_K() override;
  // A 32-bit length then the text; a length of -1 stands for a text ended by
  // a NUL, looked for within the record.
  void Load(void** cursor) override;

  UserDefineCmd_K& GetCmd() { return cmd_; }
  const char* GetFirstCommand(unsigned long& length) { return cmd_.GetFirstCommand(length); }
  const char* GetNextCommand(unsigned long& length) { return cmd_.GetNextCommand(length); }

 private:
  UserDefineCmd_K cmd_;
};
