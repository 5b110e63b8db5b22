/*
 * Turns text into calls of registered handlers and keeps the console's message log. A line is
 * split at semicolons, each piece is cut into words, and the first word picks a command or a
 * preprocessor-like directive; the handler then reads its words back through the parameter
 * getters. Queued lines take the same path, run from here only when no script interpreter exists.
 * Block state and variables decide whether a piece runs, and they persist from line to line.
 * Messages are formatted, logged in a fixed buffer that drops its oldest lines, then passed to the
 * save and flush hooks. Init must succeed before messages are kept.
 */
#include "engine/program/Console_K.h"

#include "engine/program/ConsoleInterp_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/String_K.h"
#include "engine/program/Globals.h"
#include "engine/program/PopupMenu_K.h"

// The command matched last, tried before the list is walked because scripts often repeat a
// command. It is shared by all consoles and owns nothing, so it must be cleared before the command
// it points to is freed.
Command_K* PrevCommand = nullptr;

namespace {

inline uint32_t IdOf(const char* text) { return Name_K::GetID(text, 0); }
inline bool Blank(char c) { return c == ' ' || c == '\t'; }
inline bool MessagesOff() { return (gData.ProgramFlags & PF_NO_BOX_MESSAGES) != 0; }

// The short form: the capitals and digits of the name, in order, at most 15.
void ShortForm(const char* name, char* out) {
  // For example "PushPlayer3D" gives "PP3D". The limit of 15 leaves room for the final zero in the
  // 16 bytes the caller provides; a null name gives an empty form.
  int n = 0;
  for (const char* p = name; p && *p && n < 15; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) out[n++] = *p;
  out[n] = 0;
}

// A word's id of 0 (the empty word) names no command, although a name
// without capitals has the short-form id 0.
inline bool Matches(const Command_K* c, uint32_t id) { return id && (c->nameId == id || c->shortId == id); }

// Formats into out (kMessageSize bytes); a longer text is cut.
void FormatV(char* out, const char* format, va_list args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::vsnprintf(out, Console_K::kMessageSize, format ? format : "", args);
#pragma GCC diagnostic pop
  // After a formatting failure the content of the buffer can't be relied on, so it becomes an
  // empty string that callers can still measure and append to.
  if (n < 0) out[0] = 0;
}

// The sink through which the folders below the program reach the console:
// whichever console sits in the record at the time of the call, as the
// console's own static functions do.
class ConsoleForward_K final : public ConsoleSink_K {
 public:
  void MessageError(bool pop, unsigned long long mask, const char* format, va_list args) override {
    // A pop-up message needs a console and is dropped without one, whereas an ordinary error falls
    // back to the error output.
    if (pop) {
      if (!MessagesOff() && gData.Cons) gData.Cons->MessageError(true, mask, format, args);
      return;
    }
    PrintErrorV(mask, format, args);
  }
  void AddCommand(const char* name, ConsoleHandler_K handler, const char* help) override {
    if (gData.Cons) gData.Cons->AddCommand(name, handler, help);
  }
  int GetNbParam() const override { return gData.Cons ? gData.Cons->GetNbParam() : 0; }
  const char* GetParamStr(int i) const override { return gData.Cons ? gData.Cons->GetParamStr(i) : ""; }
  bool IsParamFloat(int i) const override { return gData.Cons && gData.Cons->IsParamFloat(i); }
  float GetParamFloat(int i) const override { return gData.Cons ? gData.Cons->GetParamFloat(i) : 0.0f; }
  uint32_t GetFlag() const override { return gData.Cons ? gData.Cons->Flag : 0; }
  void SetFlag(uint32_t flag) override {
    if (gData.Cons) gData.Cons->Flag = flag;
  }
  void EnableFlag(unsigned long bits) override {
    if (gData.Cons) gData.Cons->EnableFlag(bits);
  }
  void DisableFlag(unsigned long bits) override {
    if (gData.Cons) gData.Cons->DisableFlag(bits);
  }
  bool PushCommand(const char* line, bool front) override { return gData.Cons && gData.Cons->PushCommand(line, front); }
  bool InterpCommand(const char* line) override { return gData.Cons && gData.Cons->InterpCommand(line); }

  // An error line: to the console in the record, else to the error output.
  static void PrintErrorV(unsigned long long mask, const char* format, va_list args) {
    if (MessagesOff()) return;
    if (gData.Cons) {
      gData.Cons->MessageError(false, mask, format, args);
      return;
    }
    // The two extra bytes hold the line end: the formatted text has at most kMessageSize - 1
    // characters, then come two for the line end and the final zero.
    char text[Console_K::kMessageSize + 2];
    FormatV(text, format, args);
    std::strcat(text, "\r\n");
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
};

ConsoleForward_K forward;

}  // namespace

// ---------------------------------------------------------------------------
// Queue

CommandQueue_K::~CommandQueue_K() { K_Free(records_); }

// Lines are popped from the end of the array, so an urgent line goes last and runs next. Any other
// line is inserted at base, below the records from there up, and runs after them. With base 0 and
// [C, B, A] queued, a plain D gives [D, C, B, A] while an urgent D gives [C, B, A, D]. A refused
// line leaves the queue unchanged.
bool CommandQueue_K::Push(const char* line, bool urgent, int base) {
  if (!line) return false;
  const std::size_t len = std::strlen(line);
  if (len >= kLineSize) {
    ExceptionFonc_K("strlen(CommandLine)<80", "Console_K", __LINE__, "");
    Console_K::PrintErrorString(0, "Console: queued line refused, %zu characters (at most %zu): %.40s...", len,
                                kLineSize - 1, line);
    return false;
  }
  if (count_ == kCapacity) {
    ExceptionFonc_K("StackCommNb!=2048", "Console_K", __LINE__, "");
    Console_K::PrintErrorString(0, "Console: queue full, line dropped: %s", line);
    return false;
  }
  // The storage is allocated at the first accepted line and kept until the destructor, so a queue
  // that is never used costs no records.
  if (!records_) {
    records_ = static_cast<Record*>(
        K_Alloc(sizeof(Record) * kCapacity, "CommandQueue_K", __FILE__, __LINE__, 4));
    if (!records_) return false;
  }
  int at = count_;
  // The base is clamped to 0..count_, since the queue may have shrunk below it; an index past
  // count_ would leave a hole of unset records.
  if (!urgent) at = base < 0 ? 0 : (base > count_ ? count_ : base);
  std::memmove(records_ + at + 1, records_ + at, sizeof(Record) * static_cast<std::size_t>(count_ - at));
  records_[at].id = IdOf(line);
  std::memcpy(records_[at].text, line, len + 1);
  ++count_;
  return true;
}

// The last record goes first. The whole text field is copied, not just the string, so out must
// hold kLineSize bytes; it is left untouched when the queue is empty.
bool CommandQueue_K::Pop(char* out) {
  if (count_ == 0) return false;
  --count_;
  std::memcpy(out, records_[count_].text, kLineSize);
  return true;
}

bool CommandQueue_K::Contains(uint32_t lineId) const {
  for (int i = 0; i < count_; ++i)
    if (records_[i].id == lineId) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Life

// The cache of the last match may point into another console's list.
Console_K::Console_K() {
  PrevCommand = nullptr;
  ConsoleSink_K::Install(&forward);
  // The callback looks the console up when the stage runs rather than capturing this one, so it
  // holds no pointer to a console that may be gone.
  HandleManager_K::SetStage(HandleManager_K::kMarkConsole, [] {
    if (gData.Cons) gData.Cons->MarkHandles();
  });
}

Console_K::~Console_K() {
  for (Command_K* c = commands_; c;) {
    // The link is read before the delete, and the shared cache is cleared if it names this
    // command; otherwise the next console would compare ids in freed memory.
    Command_K* next = c->next;
    if (PrevCommand == c) PrevCommand = nullptr;
    delete c;
    c = next;
  }
  commands_ = nullptr;
  K_Free(msgBuffer_);
  msgBuffer_ = nullptr;
  delete popup_;
  popup_ = nullptr;
}

// Can be called again: the buffer is kept, the line records are emptied, and a variable already
// defined isn't added twice. False means that the message buffer could not be allocated, after
// which messages are dropped.
bool Console_K::Init() {
  if (!msgBuffer_) {
    msgBuffer_ = static_cast<char*>(K_Alloc(kMessageBufferSize, "Console_K Messages", __FILE__, __LINE__, 4));
    if (msgBuffer_) std::memset(msgBuffer_, 0, kMessageBufferSize);
  }
  lines_.Empty();
  SetVar("_MASTER");
  SetVar("_BIGFILE");
  return msgBuffer_ != nullptr;
}

bool Console_K::InitConsole() { return false; }
void Console_K::CloseConsole() {}
void Console_K::EnableFolder(unsigned long mask) { folder_ |= mask; }
void Console_K::DisableFolder(unsigned long mask) { folder_ &= ~mask; }
void Console_K::EnableFlag(unsigned long bits) { Flag |= static_cast<uint32_t>(bits); }

void Console_K::DisableFlag(unsigned long bits) {
  const uint32_t clear = static_cast<uint32_t>(bits);
  if ((Flag & CONSOLE_PAUSED) && (clear & CONSOLE_PAUSED) && gData.ClassMgr && gData.ClassMgr->IsBigFileOpened())
    ExceptionFonc_K("! (Flag&(1<<5) && _Flag&(1<<5) && gData.ClassMgr->IsBigFileOpened())", "Console_K", __LINE__,
                    "");
  Flag &= ~clear;
}

// Queued lines are the script interpreter's once it exists; a console
// without one runs a queued line a frame itself. The popup menu runs in
// every frame, paused or not.
void Console_K::Update(float dt) {
  if (popup_) popup_->Update(dt);
  if (interp_ || (Flag & CONSOLE_PAUSED)) return;
  char line[CommandQueue_K::kLineSize];
  if (!queue_.Pop(line)) return;
  int depth = 0;
  char text[CommandQueue_K::kLineSize];
  // StripComments edits the line in place, so the untouched text is kept for the note taken after
  // the run.
  std::memcpy(text, line, sizeof text);
  // A handler returning false and a name that isn't registered both give false. Comparing the
  // counter before and after the run tells the two apart, even when the line holds several
  // commands.
  const unsigned long unknown = unknownCount_;
  const bool ok = StripComments(line, depth) && InterpCommandLine(line, ORIGIN_QUEUE);
  NoteQueuedLine(text, ok, unknownCount_ != unknown);
}

void Console_K::Draw(DrawInfo_K*) {
  if (popup_) popup_->Show(16.0f, 32.0f);
}
PopupMenu_K* Console_K::GetPopupMenu() { return popup_; }

void Console_K::MarkHandles() {
  if (interp_ && gData.ClassMgr) gData.ClassMgr->MarkHandles(interp_->GetHandle());
}

// A refused line doesn't wake the interpreter. An accepted one activates it, creating it if need
// be, because it is the interpreter that empties the queue once it exists.
bool Console_K::PushCommand(const char* line, bool urgent) {
  if (!queue_.Push(line, urgent, queueBase_)) return false;
  if (ConsoleInterp_K* interp = GetConsoleInterp()) interp->Activate();
  return true;
}

// ---------------------------------------------------------------------------
// Registry

void Console_K::AddCommand(const char* name, ConsoleHandler_K handler, const char*) {
  auto* c = K_NEW("Command_K") Command_K();
  if (!c) return;
  c->nameId = name ? IdOf(name) : 0;
  // Sized for the longest short form, 15 characters and the final zero.
  char shortForm[16];
  ShortForm(name, shortForm);
  c->shortId = IdOf(shortForm);
  c->handler = handler;
  // New commands go to the head of the list and Find stops at the first match, so a later command
  // hides an earlier one with the same name or short form. The help text isn't kept.
  c->next = commands_;
  commands_ = c;
}

Command_K* Console_K::Find(uint32_t id) const {
  for (Command_K* c = commands_; c; c = c->next)
    if (Matches(c, id)) return c;
  return nullptr;
}

// A null command is looked up here by word, which serves both direct calls and words the parser
// could not match. The result is the handler's own; it is also false when no command is found or
// it has no handler.
bool Console_K::LaunchCommand(const char* line, const char* word, unsigned long origin, Command_K* command) {
  if (!command) command = Find(IdOf(word));
  if (!command && word && *word) {
    ++unknownCount_;
    // A misspelt command would otherwise be lost without a word. Code asks
    // for commands that may not be registered on purpose; lines of scripts
    // and of the queue (--exec's among them) are the writer's.
    const uint32_t id = IdOf(word);
    // Each unknown name is reported once, so a script looping over a misspelt command doesn't
    // flood the log. When the table is full, further names are still reported but not remembered,
    // and so appear again.
    bool seen = false;
    for (int i = 0; i < nbUnknownNames_; ++i) seen = seen || unknownNames_[i] == id;
    if (origin != ORIGIN_CODE && !seen) {
      if (nbUnknownNames_ < kMaxUnknownNames) unknownNames_[nbUnknownNames_++] = id;
      PrintErrorString(0, "Console: unknown command '%s' (expected a registered command), line ignored: %.80s", word,
                       line ? line : word);
    }
  }
  if (!command || !command->handler) return false;
  // A handler may run other commands from a different origin, so the outer origin is put back when
  // the inner one returns.
  const unsigned long previous = origin_;
  origin_ = origin;
  const bool result = command->handler();
  origin_ = previous;
  return result;
}

// The serial changes for each queued line, so a reader can tell a new result from the old one even
// when the same text runs twice.
void Console_K::NoteQueuedLine(const char* line, bool ok, bool unknown) {
  ++lastQueued_.serial;
  lastQueued_.ok = ok;
  lastQueued_.unknown = unknown;
  std::snprintf(lastQueued_.text, sizeof lastQueued_.text, "%s", line ? line : "");
}

const char* Console_K::GetParamStr(int i) const {
  return (i >= 0 && i < line_.count && line_.str[i]) ? line_.str[i] : "";
}

bool Console_K::IsParamFloat(int i) const { return i >= 0 && i < line_.count && line_.isFloat[i]; }

float Console_K::GetParamFloat(int i) const { return (i >= 0 && i < kMaxParams) ? line_.value[i] : 0.0f; }

// ---------------------------------------------------------------------------
// Lines

bool Console_K::InterpFloat(const char* text, float& value) {
  // Accepts digits with an optional leading minus and one point; "1e3" and "+1" are words, not
  // numbers. For "12.25" v reaches 12, then adds 2 * 0.1 and 5 * 0.01. The value is written only
  // on success.
  if (!text || !*text) return false;
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  float v = 0.0f;
  float weight = 0.1f;
  bool point = false;
  for (; *p; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (!point) {
        v = v * 10.0f + static_cast<float>(c - '0');
      } else {
        v += static_cast<float>(c - '0') * weight;
        weight *= 0.1f;
      }
    } else if (c == '.') {
      if (point) return false;
      // From here on digits are fractions, and an f may end the number: "1.5f" is read as 1.5, but
      // "15f" is refused because it has no point.
      point = true;
    } else if (c == 'f' && point) {
      break;
    } else {
      return false;
    }
  }
  value = negative ? -v : v;
  return true;
}

// Runs the pieces in order and returns the result of the last one; the results of earlier pieces
// don't stop the line. A semicolon between quotes doesn't split, so `echo "a;b";run` gives two
// pieces. A line that ends with a semicolon returns true.
bool Console_K::InterpCommandLine(const char* line, unsigned long origin) {
  if (!line) return true;
  char piece[kPieceSize];
  int quotes = 0;
  const char* start = line;
  auto run = [&](const char* from, const char* to) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    // The piece is refused whole rather than cut, since a shortened command could run with wrong
    // parameters.
    if (n >= kPieceSize) {
      PrintErrorString(0, "Console: command of %zu characters refused (at most %zu): %.40s...", n,
                       kPieceSize - 1, from);
      return false;
    }
    std::memcpy(piece, from, n);
    piece[n] = 0;
    return InterpCommand(piece, origin);
  };
  for (const char* p = line; *p; ++p) {
    if (*p == '"' && p != line && p[-1] != '\\') ++quotes;
    if (*p == ';' && (quotes & 1) == 0) {
      run(start, p);
      start = p + 1;
    }
  }
  if (*start) return run(start, start + std::strlen(start));
  return true;
}

// Meant for a handler to return directly: it rebuilds the line from the parsed words, reports it
// with the reason, and gives false. It reads the current words, so it must be called while the
// command is still running.
bool Console_K::RefuseLine(const char* why) const {
  char line[kMessageSize];
  int at = 0;
  for (int i = 0; i < GetNbParam() && at < static_cast<int>(sizeof line) - 1; ++i) {
    const int n = std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), i ? " %s" : "%s",
                                GetParamStr(i));
    if (n < 0) break;
    // snprintf returns the length it wanted, so at may pass the end of the buffer when the text is
    // cut; the loop condition then stops before the next write.
    at += n;
  }
  ConsoleSink_K::PrintDataError(0, "%s: %s, line ignored: %s", GetParamStr(0), why, line);
  return false;
}

// Cuts the line into words, marks those that are numbers, then runs a directive or a command.
// Handlers can call it again: each call has its own word storage. Pointers from GetParamStr are
// valid only until the call that parsed them ends, so a handler that needs a word later must copy
// it.
bool Console_K::InterpCommand(const char* line, unsigned long origin) {
  if (!line || !*line) return false;

  // The words live on this stack frame; the caller's parsed line comes back
  // when this one ends, so no handler is ever left reading a dead frame.
  const Parsed outer = line_;
  struct Restore {
    Parsed& target;
    const Parsed& saved;
    ~Restore() { target = saved; }
  } restore{line_, outer};

  char words[kMaxParams][kWordSize];
  int count = 0;
  const char* p = line;
  // Words past kMaxParams are not read. An empty pair of quotes still makes a word, an empty one,
  // so the positions of later parameters hold.
  while (count < kMaxParams) {
    while (Blank(*p)) ++p;
    if (!*p) break;
    char* w = words[count];
    std::size_t n = 0;
    bool tooLong = false;
    auto put = [&](char c) {
      if (n < kWordSize - 1)
        w[n++] = c;
      else
        tooLong = true;
    };
    // Quotes may start inside a word and are removed: `a"b c"d` becomes the single word `ab cd`.
    // An escaped quote is kept as a character, and a missing closing quote lets the word run to
    // the end of the line.
    while (*p && !Blank(*p)) {
      if (*p == '\\' && p[1] == '"') {
        put('"');
        p += 2;
      } else if (*p == '"') {
        ++p;
        while (*p && *p != '"') {
          if (*p == '\\' && p[1] == '"') {
            put('"');
            p += 2;
          } else {
            put(*p++);
          }
        }
        if (*p == '"') ++p;
      } else {
        put(*p++);
      }
    }
    w[n] = 0;
    if (tooLong) {
      PrintErrorString(0, "Console: word %d longer than %zu characters, line refused: %.40s...", count + 1,
                       kWordSize - 1, line);
      return false;
    }
    ++count;
  }

  line_.count = count;
  for (int i = 0; i < count; ++i) {
    line_.str[i] = words[i];
    float v;
    if (words[i][0] && InterpFloat(words[i], v)) {
      line_.isFloat[i] = 1;
      line_.value[i] = v;
    } else {
      line_.isFloat[i] = 0;
    }
    // Switch words also count as numbers, 1 or 0, so a handler can test a parameter with
    // GetParamFloat whichever way it was written. Case doesn't matter.
    if (!stricmp(words[i], "TRUE") || !stricmp(words[i], "On")) {
      line_.isFloat[i] = 1;
      line_.value[i] = 1.0f;
    } else if (!stricmp(words[i], "FALSE") || !stricmp(words[i], "Off")) {
      line_.isFloat[i] = 1;
      line_.value[i] = 0.0f;
    }
  }
  if (count == 0) return true;

  const uint32_t id = IdOf(words[0]);
  Command_K* command = nullptr;
  if (PrevCommand && Matches(PrevCommand, id)) {
    command = PrevCommand;
  } else if ((command = Find(id)) != nullptr) {
    PrevCommand = command;
  }

  if (!command) {
    // The first word is dropped, so "#define SPEED 3" runs as "SPEED 3". The command is still null
    // here and LaunchCommand finds it by the new first word. A registered command named "#define"
    // would come first.
    if (count == 3 && !stricmp(words[0], "#define")) {
      for (int i = 0; i < 2; ++i) {
        line_.str[i] = line_.str[i + 1];
        line_.isFloat[i] = line_.isFloat[i + 1];
        line_.value[i] = line_.value[i + 1];
      }
      line_.count = 2;
    } else if (Directive(count)) {
      return true;
    }
  }

  // Tested after the directives, because #ELSE and #ENDIF must be seen inside a skipped block or
  // it could never end.
  if (IsSkipping()) return true;
  return LaunchCommand(line, line_.str[0], origin, command);
}

// Returns true when the words were a directive, even one that was reported and ignored. False lets
// the caller treat the line as an ordinary command, which is also what happens to an unknown word
// starting with '#'.
bool Console_K::Directive(int count) {
  const char* d = line_.str[0];
  if (d[0] != '#') return false;
  if (count == 2) {
    const char* name = line_.str[1];
    if (!stricmp(d, "#SET")) {
      SetVar(name);
      return true;
    }
    if (!stricmp(d, "#UNSET")) {
      UnVar(name);
      return true;
    }
    const bool ifDef = !stricmp(d, "#IF") || !stricmp(d, "#IFDEF");
    const bool ifNotDef = !stricmp(d, "#IFNOT") || !stricmp(d, "#IFNDEF");
    if (ifDef || ifNotDef) {
      // Blocks beyond the limit are only counted, so that their #ENDIF lines pair with them and
      // not with an outer block. The message comes for the first one, not for those nested in it.
      if (depth_ == kMaxBlocks || overflow_ > 0) {
        if (overflow_ == 0)
          PrintErrorString(0, "Console: more than %d nested #IF blocks, the block of %s is skipped", kMaxBlocks, name);
        ++overflow_;
        return true;
      }
      // IsSkipping is asked before the push, so it speaks of the enclosing block: a block inside a
      // skipped one is skipped too. With NAME defined, #IF stores 1 and #IFNOT stores 0.
      const bool run = !IsSkipping() && (IsVar(name) == ifDef);
      blocks_[depth_++] = run ? 1 : 0;
      return true;
    }
  }
  if (count == 1 || count == 2) {
    if (!stricmp(d, "#ELSE")) {
      if (overflow_ > 0) return true;
      if (depth_ == 0) {
        PrintErrorString(0, "Console: #ELSE without #IF ignored");
        return true;
      }
      // The branch flips only when the parent block runs. Under a skipped parent the inner block
      // holds 0 and must stay 0, or its #ELSE part would run inside skipped text.
      if (depth_ == 1 || blocks_[depth_ - 2]) blocks_[depth_ - 1] = blocks_[depth_ - 1] ? 0 : 1;
      return true;
    }
    if (!stricmp(d, "#ENDIF")) {
      if (overflow_ > 0)
        --overflow_;
      else if (depth_ > 0)
        --depth_;
      else
        PrintErrorString(0, "Console: #ENDIF without #IF ignored");
      return true;
    }
  }
  return false;
}

// Brings nesting back to the depth at which a script began, so that a forgotten #ENDIF can't make
// the lines after it be skipped. Blocks opened before the script are left alone.
void Console_K::CloseBlocks(int depth, const char* scriptName) {
  if (depth < 0) depth = 0;
  if (GetBlockDepth() <= depth) return;
  PrintErrorString(0, "Console: %d #IF block(s) of %s not closed by #ENDIF, closed at its end",
                   GetBlockDepth() - depth, scriptName ? scriptName : "a script");
  while (GetBlockDepth() > depth) {
    // The uncounted-for blocks above the limit are the innermost, so they are closed before the
    // stored ones, as #ENDIF does.
    if (overflow_ > 0)
      --overflow_;
    else
      --depth_;
  }
}

// ---------------------------------------------------------------------------
// Variables

void Console_K::SetVar(const char* name) {
  // Does nothing in a skipped block, which is what makes #SET conditional. Names are compared
  // without case, so "Debug" and "DEBUG" are one variable and take one slot.
  if (!name || IsSkipping() || IsVar(name)) return;
  if (std::strlen(name) >= kVarSize) {
    PrintErrorString(0, "Console: variable name longer than %zu characters refused: %.40s", kVarSize - 1, name);
    return;
  }
  if (nbVars_ == kMaxVars) {
    PrintErrorString(0, "Console: too many variables (%d), %s not defined", kMaxVars, name);
    return;
  }
  std::memcpy(vars_[nbVars_++], name, std::strlen(name) + 1);
}

void Console_K::UnVar(const char* name) {
  if (!name || IsSkipping()) return;
  for (int i = 0; i < nbVars_; ++i)
    if (!stricmp(vars_[i], name)) {
      // Closes the gap to keep the names contiguous, as the searches read the first nbVars_
      // entries. For the last name the size moved is 0.
      std::memmove(vars_[i], vars_[i + 1], kVarSize * static_cast<std::size_t>(nbVars_ - i - 1));
      --nbVars_;
      return;
    }
}

bool Console_K::IsVar(const char* name) const {
  if (!name) return false;
  for (int i = 0; i < nbVars_; ++i)
    if (!stricmp(vars_[i], name)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Comments and parameters

bool Console_K::StripComments(char* line, int& commentDepth) {
  // Edits the line in place and returns whether something is left to run. commentDepth carries an
  // open block comment from one line to the next, so the caller must pass the same variable for
  // consecutive lines of a script.
  if (!line || !*line) return false;
  for (;;) {
    char* open = std::strstr(line, "/*");
    char* close = std::strstr(line, "*/");
    if (!open && !close) break;
    if (open && close && close > open) {
      std::memmove(open, close + 2, std::strlen(close + 2) + 1);
    } else if (close) {
      std::memmove(line, close + 2, std::strlen(close + 2) + 1);
      if (commentDepth > 0) --commentDepth;
    } else {
      if (commentDepth > 0)
        line[0] = 0;
      else
        *open = 0;
      ++commentDepth;
    }
  }
  if (line[0] == '/' && line[1] == '/') return false;
  if (char* c = std::strstr(line, "//")) *c = 0;
  return line[0] != 0 && commentDepth <= 0;
}

// Replaced means out holds the new line; Unchanged means out wasn't written and the caller must
// use line itself; Refused leaves out empty. out must hold kSubstitutedSize bytes. With the
// parameters "a" and "b", "%2-%1" becomes "b-a".
Console_K::Substitution Console_K::ReplaceParams(const char* line, char* out, const char* const* params,
                                                 int count) {
  if (!line || !std::strchr(line, '%')) return Substitution::Unchanged;
  // One percent sign without a digit after it leaves the whole line as written, so text such as
  // "50% of %1" keeps its %1 too.
  for (const char* p = std::strchr(line, '%'); p; p = std::strchr(p + 1, '%'))
    if (p[1] < '0' || p[1] > '9') return Substitution::Unchanged;
  std::size_t n = 0;
  bool overflow = false;
  auto append = [&](const char* text, std::size_t len) {
    // Using >= keeps one byte for the final zero.
    if (n + len >= kSubstitutedSize) {
      overflow = true;
      return false;
    }
    std::memcpy(out + n, text, len);
    n += len;
    return true;
  };
  const char* p = line;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      if (!append(p, std::strlen(p))) break;
      p += std::strlen(p);
      continue;
    }
    if (!append(p, static_cast<std::size_t>(percent - p))) break;
    p = percent + 1;
    long number = 0;
    while (*p >= '0' && *p <= '9') {
      // Stops growing once it reaches 1000, so a long run of digits can't overflow; the remaining
      // digits are still consumed as part of the number.
      if (number < 1000) number = number * 10 + (*p - '0');
      ++p;
    }
    // A number without a parameter, 0 included, is replaced by nothing, so a script started with
    // fewer parameters gets shorter lines.
    if (number >= 1 && number <= count && params && params[number - 1]) {
      if (!append(params[number - 1], std::strlen(params[number - 1]))) break;
    }
  }
  if (overflow) {
    out[0] = 0;
    PrintErrorString(0, "Console: line longer than %zu characters once its parameters are replaced, refused: %.40s...",
                     kSubstitutedSize - 1, line);
    return Substitution::Refused;
  }
  out[n] = 0;
  return Substitution::Replaced;
}

// ---------------------------------------------------------------------------
// Messages

void Console_K::PrintErrorString(unsigned long long mask, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ConsoleForward_K::PrintErrorV(mask, format, args);
  va_end(args);
}

void Console_K::PopErrorString(unsigned long long mask, const char* format, ...) {
  if (MessagesOff() || !gData.Cons) return;
  va_list args;
  va_start(args, format);
  gData.Cons->MessageError(true, mask, format, args);
  va_end(args);
}

void Console_K::PrintBoxString(const char* title, const char* format, ...) {
  if (MessagesOff()) return;
  char text[kMessageSize];
  va_list args;
  va_start(args, format);
  FormatV(text, format, args);
  va_end(args);
  // The frame is as wide as the longer of text and title. The four extra stars cover the "* " and
  // " *" at the sides: a text of 5 characters gets a rule of 9.
  std::size_t width = std::strlen(text);
  const std::size_t titleLen = title ? std::strlen(title) : 0;
  if (titleLen > width) width = titleLen;
  if (width > kMessageSize) width = kMessageSize;
  char rule[kMessageSize + 8];
  std::memset(rule, '*', width + 4);
  rule[width + 4] = 0;
  std::fprintf(stderr, "%s\n", rule);
  if (titleLen) std::fprintf(stderr, "* %-*s *\n", static_cast<int>(width), title);
  std::fprintf(stderr, "* %-*s *\n%s\n", static_cast<int>(width), text, rule);
  std::fflush(stderr);
}

void Console_K::MessageError(bool, unsigned long long, const char* format, va_list args) {
  // The flag is raised while the line goes through the save and flush hooks, which can read it to
  // tell an error from a plain message. The former value is restored so that a nested call doesn't
  // clear it too early.
  const bool was = errorLine_;
  errorLine_ = true;
  MessageBoldV(format, args);
  errorLine_ = was;
}

void Console_K::MessageBold(const char* format, ...) {
  va_list args;
  va_start(args, format);
  MessageBoldV(format, args);
  va_end(args);
}

void Console_K::MessageBoldV(const char* format, va_list args) {
  if (!msgBuffer_ || MessagesOff()) return;
  char text[kMessageSize + 2];
  FormatV(text, format, args);
  AddString(text);
  // Measured after AddString, which may have moved the log down to make room; an offset taken
  // earlier would point past the end. The recorded length excludes the line end added below.
  const std::size_t end = std::strlen(msgBuffer_);
  ConsoleLine record;
  record.start = msgBuffer_ + end;
  record.length = static_cast<uint32_t>(std::strlen(text));
  lines_.Add(record);
  std::strcat(text, "\r\n");
  SaveMessage(text);
  std::memcpy(msgBuffer_ + end, text, std::strlen(text) + 1);
  Flush();
}

// Writes no text: it makes room for a line of this length by dropping whole lines from the front,
// and keeps the line records in step.
void Console_K::AddString(const char* text) {
  if (!msgBuffer_) return;
  if (!msgBuffer_[0]) lines_.Empty();
  const std::size_t add = std::strlen(text);
  std::size_t len = std::strlen(msgBuffer_);
  // Four bytes are reserved beyond the text, enough for the line end and the final zero.
  while (len && len + add + 4 > kMessageBufferSize) {
    const char* eol = std::strstr(msgBuffer_, "\r\n");
    // Without a line end the whole log goes, which also guarantees that the loop ends.
    const std::size_t removed = eol ? static_cast<std::size_t>(eol + 2 - msgBuffer_) : len;
    std::memmove(msgBuffer_, msgBuffer_ + removed, len - removed + 1);
    len -= removed;
    // Records of dropped text are removed and the others move back by the same distance: after
    // removing "abc" and its line end, 5 bytes, a record at offset 5 starts at 0. Going backwards
    // keeps the indexes still to visit valid after a removal.
    for (int i = static_cast<int>(lines_.GetSize()) - 1; i >= 0; --i) {
      if (lines_[i].start < msgBuffer_ + removed)
        lines_.Remove(i);
      else
        lines_[i].start -= removed;
    }
  }
}

void Console_K::MessageStatus(unsigned long id, const char* format, ...) {
  if (MessagesOff()) return;
  char text[kMessageSize];
  va_list args;
  va_start(args, format);
  FormatV(text, format, args);
  va_end(args);
  DisplayStatus(id, text);
}

void Console_K::DisplayStatus(unsigned long, const char*) {}
void Console_K::SaveMessage(const char*) {}
void Console_K::SaveWarningMessage(const char* text) { SaveMessage(text); }
void Console_K::Flush() {}
