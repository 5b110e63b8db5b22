#pragma once
// Runs console scripts and queued lines at a controlled pace: one command a
// frame, or a whole file at once in blocking mode. It is a manipulator of
// update group 2, so it also runs while the game is paused. A script file is
// read through the stream manager; a nested script started by a line runs
// before the rest of the file that started it.
#include <cstdint>

#include "engine/core/BaseStream_K.h"
#include "engine/core/DynPtrArray_K.h"
#include "engine/core/File_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/String_K.h"

class ConsoleInterp_K;

// One script file on the interpreter's stack.
class FileInterp_K : public BaseStream_K, public MemObject_K {
 public:
  static constexpr int kMaxParams = 16;
  static constexpr uint32_t kBlocking = 0x10;

  void Opened(long error, long size, long param) override;
  void Readed(long error, long size, long param) override;
  // "%n" becomes the parameter n; false when the line is used as written.
  bool ReplaceParams(const char* line, char* out);
  bool IsBlocking() const { return flags & kBlocking; }

  ConsoleInterp_K* owner = nullptr;
  File_K file;
  bool loaded = false;
  long lineNumber = 0;
  int commentDepth = 0;
  int queueBase = 0;
  int blockDepth = 0;  // the console's #IF depth when the file started
  uint32_t flags = 0;
  String_K<64> name;
  int paramCount = 0;
  String_K<64> params[kMaxParams];
  // Told once the script leaves the stack: whole when it was read to its
  // end, not when it never arrived or was dropped.
  void (*onEnd)(bool whole, long tag) = nullptr;
  long endTag = 0;
};

class ConsoleInterp_K : public Manipulator_K {
 public:
  static constexpr std::size_t kLineSize = 1095;
  static BaseObject_K* NewObject();

  ~ConsoleInterp_K() override;
  void Init() override;
  void Update(float dt) override;

  // Runs a script held in memory, in blocking mode.
  bool Start(const char* text, long size);
  // Starts the script file named by words[1], with words[2..] as parameters.
  bool Start(const char* fileName, const char* const* words, int count);
  // Interprets one line; noCommand tells whether it held no command.
  bool DoCommand(unsigned long origin, const char* line, int& commentDepth, bool& noCommand, FileInterp_K* file);

  // Called back by a script file once it is loaded, or could not be.
  void FileLoaded(FileInterp_K* file, bool ok);

  int NbFiles() const { return static_cast<int>(files_.GetSize()); }
  FileInterp_K* Top() const { return files_.GetSize() ? files_[files_.GetSize() - 1] : nullptr; }
  const char* GetCurrentInterpBuffer() const;
  long GetCurrentInterpSize() const;

 private:
  // Removes the top script; whole when it was read to its end.
  void PopFile(bool whole = false);
  void SyncQueueBase();
  bool Idle() const;

  DynPtrArray_K<FileInterp_K*, 8, 4> files_;
};

// The interpreter of the console, created at the first need.
ConsoleInterp_K* GetConsoleInterp();

// Handlers of the script commands.
bool Source();
bool BSource();
bool ConsoleHelp();
bool ConsolePause();
