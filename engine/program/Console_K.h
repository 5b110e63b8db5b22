#pragma once
// The engine's command console. Every command of the program is a named
// handler registered here; every console line (run by code, queued for a later
// frame or read from a script) is split into words here, matched against the
// registry and handed to its handler. The line language has script variables
// and conditional directives so that one data script serves several builds.
// The console also keeps the recent message lines in one text buffer.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"

class ConsoleInterp_K;
class PopupMenu_K;
class DrawInfo_K;

// One registered command; records are never freed before the console.
struct Command_K : public MemObject_K {
  uint32_t nameId = 0;   // id of the full name
  uint32_t shortId = 0;  // id of the short form (its capitals and digits)
  ConsoleHandler_K handler = nullptr;
  Command_K* next = nullptr;
};

// The command matched last: a script of many lines of one command costs a
// single comparison per line.
extern Command_K* PrevCommand;

// One line of the message buffer.
struct ConsoleLine {
  char* start = nullptr;
  uint32_t length = 0;  // without its "\r\n"
};

// Bits of Console_K::Flag.
enum : uint32_t {
  CONSOLE_WAIT = 0x01,       // no script line is read; queued lines still run
  CONSOLE_SKIP_FRAME = 0x02, // skip the script lines of one frame
  CONSOLE_BLOCKING = 0x10,   // the next script started runs to its end at once
  CONSOLE_PAUSED = 0x20,     // neither queued nor script lines run
  CONSOLE_PLATFORM = 0x40,   // set by the platform console's initialisation
};

// Where a line comes from; kept as the origin of the command being run.
enum : uint32_t {
  ORIGIN_CODE = 0,
  ORIGIN_QUEUE = 1,
  ORIGIN_SCRIPT = 2,
};

// The queue of lines waiting for later frames. The record at Count() - 1 is
// the top and runs first; lines queued by a script go in at that script's
// base so that they run after the lines it queued before, in order.
class CommandQueue_K : public MemObject_K {
 public:
  static constexpr int kCapacity = 2048;
  static constexpr std::size_t kLineSize = 80;

  ~CommandQueue_K();
  // False (reported) when the line is too long or the queue is full.
  bool Push(const char* line, bool urgent, int base);
  // Takes the top line off into out (kLineSize bytes); false when empty.
  bool Pop(char* out);
  bool Contains(uint32_t lineId) const;
  int Count() const { return count_; }
  void Clear() { count_ = 0; }

 private:
  struct Record {
    uint32_t id;
    char text[kLineSize];
  };
  Record* records_ = nullptr;  // allocated at the first push
  int count_ = 0;
};

class Console_K : public MemObject_K {
 public:
  static constexpr int kMaxParams = 16;
  static constexpr std::size_t kWordSize = 1024;
  static constexpr std::size_t kPieceSize = 1095;
  static constexpr int kMaxVars = 32;
  static constexpr std::size_t kVarSize = 32;
  static constexpr int kMaxBlocks = 8;
  static constexpr std::size_t kMessageBufferSize = 0x6000;
  static constexpr std::size_t kMessageSize = 1024;
  static constexpr std::size_t kSubstitutedSize = 1087;

  Console_K();
  virtual ~Console_K();
  // Prepares the message buffer and defines "_MASTER" and "_BIGFILE".
  virtual bool Init();
  // Only the platform console can be set up; this class returns false.
  virtual bool InitConsole();
  virtual void CloseConsole();
  virtual void EnableFolder(unsigned long mask);
  virtual void DisableFolder(unsigned long mask);
  virtual void EnableFlag(unsigned long bits);
  virtual void DisableFlag(unsigned long bits);
  // The frame's work: one queued line, unless paused.
  virtual void Update(float dt);
  virtual void Draw(DrawInfo_K* info);
  virtual PopupMenu_K* GetPopupMenu();
  virtual void Flush();
  virtual void DisplayStatus(unsigned long id, const char* text);
  virtual void MessageStatus(unsigned long id, const char* format, ...) __attribute__((format(printf, 3, 4)));
  virtual void SaveMessage(const char* text);
  virtual void SaveWarningMessage(const char* text);
  virtual void MessageError(bool pop, unsigned long long mask, const char* format, va_list args);
  // A stage of the handle check: the script interpreter is kept.
  virtual void MarkHandles();

  // Registry. The help text is not kept.
  void AddCommand(const char* name, ConsoleHandler_K handler, const char* help);
  // Runs one line now (no ";" splitting); false for an empty line or one
  // whose command matches nothing, else the handler's result.
  bool InterpCommand(const char* line, unsigned long origin = ORIGIN_CODE);
  // Splits a line at its ";" (outside quotes) and runs each piece.
  bool InterpCommandLine(const char* line, unsigned long origin = ORIGIN_CODE);
  bool NewCommand(const char* line, unsigned long origin) { return InterpCommandLine(line, origin); }
  // Runs a matched command; with no command, looks word's id up in the list.
  // A word that matches nothing, on a line from a script or the queue, is
  // reported on the error output, once for each name.
  bool LaunchCommand(const char* line, const char* word, unsigned long origin, Command_K* command);
  // How many lines named a command that does not exist (reported or not).
  unsigned long UnknownCommandCount() const { return unknownCount_; }

  // The last line run from the queue and its result, so that whoever pushed a
  // line can tell whether it failed; serial grows by one a line.
  struct QueuedResult {
    unsigned long serial = 0;
    bool ok = true;
    bool unknown = false;  // its command does not exist
    char text[CommandQueue_K::kLineSize] = {};
  };
  void NoteQueuedLine(const char* line, bool ok, bool unknown);
  const QueuedResult& LastQueuedLine() const { return lastQueued_; }
  static bool InterpFloat(const char* text, float& value);

  // The parsed line, for handlers: word 0 is the command itself. Valid while
  // the handler runs; a nested line gives its words back when it ends.
  int GetNbParam() const { return line_.count; }
  const char* GetParamStr(int i) const;
  bool IsParamFloat(int i) const;
  float GetParamFloat(int i) const;
  unsigned long GetCommandOrigin() const { return origin_; }
  // Reports the handler's line, whole, as refused for a reason (shown even
  // while messages are off, so a faulty line of a data script can be
  // found); false, for the handler to return.
  bool RefuseLine(const char* why) const;

  // Script variables, tested by the directives.
  void SetVar(const char* name);
  void UnVar(const char* name);
  bool IsVar(const char* name) const;

  unsigned long IsFlagEnable(unsigned long bits) const { return Flag & bits; }
  // The script interpreter, made by the first script start.
  ConsoleInterp_K* GetInterp() const { return interp_; }
  void SetInterp(ConsoleInterp_K* interp) { interp_ = interp; }
  unsigned long GetFolderMask() const { return folder_; }

  // Conditional blocks. A script notes the depth when it starts and closes,
  // with a message, the blocks it left open when it ends.
  int GetBlockDepth() const { return depth_ + overflow_; }
  void CloseBlocks(int depth, const char* scriptName);

  // The line language's comment and parameter forms, applied to script and
  // queued lines before they are interpreted. StripComments works in place;
  // false when nothing is left to run.
  static bool StripComments(char* line, int& commentDepth);
  enum class Substitution { Unchanged, Replaced, Refused };
  // "%n" becomes parameter n (from 1); a reference to a missing parameter
  // becomes nothing. out holds kSubstitutedSize bytes.
  static Substitution ReplaceParams(const char* line, char* out, const char* const* params, int count);

  // The queue of lines for later frames.
  // Queues a line and wakes the script interpreter.
  bool PushCommand(const char* line, bool urgent = false);
  // Takes the top queued line off into out (CommandQueue_K::kLineSize bytes).
  bool PopCommand(char* out) { return queue_.Pop(out); }
  bool IsCommand(uint32_t lineId) const { return queue_.Contains(lineId); }
  int NbPushedCommand() const { return queue_.Count(); }
  // The base at which lines queued now go in (that of the script being read).
  void SetQueueBase(int base) { queueBase_ = base; }
  int GetQueueBase() const { return queueBase_; }

  // Messages. Error lines go through MessageError; with messages off (bit
  // 0x40 of the program flags) nothing is kept or written.
  static void PrintErrorString(unsigned long long mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
  static void PopErrorString(unsigned long long mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
  void PrintBoxString(const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void MessageBold(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void MessageBoldV(const char* format, va_list args);
  const char* GetMessageBuffer() const { return msgBuffer_; }
  int GetNbMessageLine() const { return static_cast<int>(lines_.GetSize()); }
  const ConsoleLine& GetMessageLine(int i) const { return lines_[i]; }

  uint32_t Flag = 0;

 protected:
  // Makes room in the buffer for a text about to be appended.
  void AddString(const char* text);
  void EmptyMessageLines() { lines_.Empty(); }
  bool IsSkipping() const { return overflow_ > 0 || (depth_ > 0 && !blocks_[depth_ - 1]); }
  // True while an error line is being issued, so that the platform can send
  // it to the error output.
  bool errorLine_ = false;
  char* msgBuffer_ = nullptr;
  PopupMenu_K* popup_ = nullptr;
  ConsoleInterp_K* interp_ = nullptr;
  unsigned long folder_ = 2;

 private:
  struct Parsed {
    int count = 0;
    const char* str[kMaxParams] = {};
    uint8_t isFloat[kMaxParams] = {};
    float value[kMaxParams] = {};
  };
  bool Directive(int count);
  Command_K* Find(uint32_t id) const;

  Command_K* commands_ = nullptr;
  Parsed line_;
  int nbVars_ = 0;
  char vars_[kMaxVars][kVarSize] = {};
  int depth_ = 0;
  int overflow_ = 0;  // blocks opened beyond the stack: skipped whole
  uint8_t blocks_[kMaxBlocks] = {};
  unsigned long origin_ = ORIGIN_CODE;
  DynArray_K<ConsoleLine, 16, 0, 0, 4> lines_;
  CommandQueue_K queue_;
  int queueBase_ = 0;
  static constexpr int kMaxUnknownNames = 64;
  uint32_t unknownNames_[kMaxUnknownNames] = {};  // the names already reported
  int nbUnknownNames_ = 0;
  unsigned long unknownCount_ = 0;
  QueuedResult lastQueued_;
};
