/*
 * Runs console scripts and queued console commands, a little each frame. Start puts a FileInterp_K
 * on the files_ stack, from a text buffer or from a file that the stream manager delivers through
 * Opened and Readed; FileLoaded then marks it ready or throws it away. Update runs one queued
 * command or reads lines of the top script, and DoCommand strips comments, fills in the script's
 * parameters and passes the line to the console. Each script notes the queue length at its start,
 * and Update takes from the queue only while it is longer than that.
 */
#include "engine/program/ConsoleInterp_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

BaseObject_K* ConsoleInterp_K::NewObject() { return new ConsoleInterp_K(); }

namespace {
// Whether two script names name the same file: letter case, the kind of
// separator and a leading "." or separator do not count.
bool SameScript(const char* a, const char* b) {
  // Only leading parts are skipped: "./Scripts\a.txt" and "scripts/A.TXT" count as one file,
  // "x/../a.txt" and "a.txt" as two.
  const auto skip = [](const char* p) {
    for (;;) {
      if (*p == '/' || *p == '\\') {
        ++p;
      } else if (p[0] == '.' && (p[1] == '/' || p[1] == '\\')) {
        p += 2;
      } else {
        return p;
      }
    }
  };
  const auto fold = [](char c) { return c == '\\' ? '/' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  for (a = skip(a), b = skip(b); *a && *b; ++a, ++b)
    if (fold(*a) != fold(*b)) return false;
  return *a == *b;
}
}  // namespace

ConsoleInterp_K::~ConsoleInterp_K() {
  while (files_.GetSize()) PopFile();
  files_.Flush();
  // The link is cleared only if it is this interpreter's own.
  if (gData.Cons && gData.Cons->GetInterp() == this) gData.Cons->SetInterp(nullptr);
}

void ConsoleInterp_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(2));
}

ConsoleInterp_K* GetConsoleInterp() {
  Console_K* cons = gData.Cons;
  if (!cons) return nullptr;
  if (ConsoleInterp_K* interp = cons->GetInterp()) return interp;
  if (!gData.ClassMgr) return nullptr;
  BaseObject_KHdl h = gData.ClassMgr->NewObject(Name_K("ConsoleInterp_K"), Name_K("ConsoleInterp"));
  auto* interp = static_cast<ConsoleInterp_K*>(gData.ClassMgr->GetPtr(h));
  if (!interp) return nullptr;
  cons->SetInterp(interp);
  interp->Deactivate();
  return interp;
}

// Has to follow each change of the stack. If 3 commands wait when a script starts, its base is 3
// and Update takes a command only when 4 or more are queued; with the stack empty the base is 0
// again.
void ConsoleInterp_K::SyncQueueBase() {
  FileInterp_K* top = Top();
  if (gData.Cons) gData.Cons->SetQueueBase(top ? top->queueBase : 0);
}

bool ConsoleInterp_K::Idle() const { return (!gData.Cons || gData.Cons->NbPushedCommand() == 0) && !files_.GetSize(); }

// The text is already at hand, so the script counts as loaded at once and needs no stream callback
// to wake the interpreter.
bool ConsoleInterp_K::Start(const char* text, long size) {
  auto* f = K_NEW("FileInterp_K") FileInterp_K();
  if (!f) return false;
  f->owner = this;
  f->flags = FileInterp_K::kBlocking;
  f->queueBase = gData.Cons ? gData.Cons->NbPushedCommand() : 0;
  f->blockDepth = gData.Cons ? gData.Cons->GetBlockDepth() : 0;
  f->name.StrCpy("(buffer)");
  if (!f->file.Init(size, text) || files_.Add(f) < 0) {
    delete f;
    return false;
  }
  f->loaded = true;
  SyncQueueBase();
  Activate();
  return true;
}

bool ConsoleInterp_K::Start(const char* fileName, const char* const* words, int count) {
  Console_K* cons = gData.Cons;
  const bool blocking = cons && (cons->Flag & CONSOLE_BLOCKING);
  // The flag serves one start and is cleared even when the name is then refused, or the next plain
  // Source would block too.
  if (cons) cons->Flag &= ~CONSOLE_BLOCKING;
  if (!fileName || !*fileName) return false;
  if (std::strlen(fileName) >= 64) {
    Console_K::PrintErrorString(~0ull, "Script name too long: %s", fileName);
    return false;
  }
  // A script that starts itself again, directly or through others, would
  // never end: its second entry is refused.
  for (long i = 0; i < files_.GetSize(); ++i)
    if (SameScript(files_[i]->name.Get(), fileName)) {
      Console_K::PrintErrorString(~0ull, "Script %s sources itself (directly or through other scripts), refused",
                                  fileName);
      return false;
    }
  auto* f = K_NEW("FileInterp_K") FileInterp_K();
  if (!f) return false;
  f->owner = this;
  f->flags = blocking ? FileInterp_K::kBlocking : 0;
  f->queueBase = cons ? cons->NbPushedCommand() : 0;
  f->blockDepth = cons ? cons->GetBlockDepth() : 0;
  f->name.StrCpy(fileName);
  // words[1] is the script's name. With count 4, words[2] and words[3] become params 0 and 1;
  // beyond 14 parameters the rest is dropped.
  for (int i = 2; i < count && f->paramCount < 14; ++i) {
    if (std::strlen(words[i]) >= 64) Console_K::PrintErrorString(~0ull, "Script parameter cut: %s", words[i]);
    f->params[f->paramCount++].StrCpy(words[i]);
  }
  if (files_.Add(f) < 0) {
    delete f;
    return false;
  }
  SyncQueueBase();
  // Comes before Open, so that if the answer arrives before Open returns, the Activate in
  // FileLoaded is not undone.
  Deactivate();
  if (!gData.StreamMgr || !gData.StreamMgr->Open(fileName, f, nullptr, 0, 0)) {
    Console_K::PrintErrorString(~0ull, "Script cannot be opened: %s", fileName);
    FileLoaded(f, false);
    return false;
  }
  return true;
}

// An empty file counts as a failure. FileLoaded with false deletes this object, so the stream is
// closed first and nothing may touch a member afterwards.
void FileInterp_K::Opened(long error, long size, long param) {
  if (error || size <= 0 || !file.Init(size, nullptr) ||
      !gData.StreamMgr->Read(const_cast<unsigned char*>(file.GetData()), 0, size, this, param)) {
    if (!error) Console_K::PrintErrorString(~0ull, "Script cannot be read: %s", name.Get());
    if (gData.StreamMgr) gData.StreamMgr->Close(this, true);
    if (owner) owner->FileLoaded(this, false);
    return;
  }
}

void FileInterp_K::Readed(long error, long, long) {
  gData.StreamMgr->Close(this, true);
  if (error) Console_K::PrintErrorString(~0ull, "Script cannot be read: %s", name.Get());
  if (owner) owner->FileLoaded(this, error == 0);
}

// The script need not be the top one, and one no longer on the stack is ignored. Success and
// failure both wake the interpreter, so that after a failure the script below can go on.
void ConsoleInterp_K::FileLoaded(FileInterp_K* f, bool ok) {
  long index = files_.Contains(f);
  if (index < 0) return;
  if (ok) {
    f->loaded = true;
  } else {
    // The script never arrives: it ends here, so the console is not held.
    Console_K::PrintErrorString(~0ull, "Script not run: %s", f->name.Get());
    if (f->onEnd) f->onEnd(false, f->endTag);
    f->file.Close();
    files_.Remove(index);
    delete f;
    SyncQueueBase();
  }
  Activate();
}

bool FileInterp_K::ReplaceParams(const char* line, char* out) {
  const char* ptrs[kMaxParams];
  for (int i = 0; i < paramCount; ++i) ptrs[i] = params[i].Get();
  return Console_K::ReplaceParams(line, out, ptrs, paramCount) == Console_K::Substitution::Replaced;
}

// False comes back for a line with nothing to run as well as for a failed command; noCommand tells
// them apart. depth carries an open comment over to the next line.
bool ConsoleInterp_K::DoCommand(unsigned long origin, const char* text, int& depth, bool& noCommand,
                                FileInterp_K* file) {
  noCommand = true;
  if (!text || !*text || !gData.Cons) return false;
  char line[kLineSize];
  std::snprintf(line, sizeof line, "%s", text);
  if (!Console_K::StripComments(line, depth)) return false;
  noCommand = false;
  if (file) {
    char substituted[Console_K::kSubstitutedSize];
    if (file->ReplaceParams(line, substituted)) return gData.Cons->NewCommand(substituted, origin);
  }
  return gData.Cons->NewCommand(line, origin);
}

void ConsoleInterp_K::PopFile(bool whole) {
  FileInterp_K* f = Top();
  if (!f) return;
  // Called while the script is still on the stack and its name and tag are still there to read.
  if (f->onEnd) f->onEnd(whole, f->endTag);
  if (gData.Cons) gData.Cons->CloseBlocks(f->blockDepth, f->name.Get());
  if (gData.StreamMgr) gData.StreamMgr->Close(f, true);
  f->file.Close();
  files_.Remove(files_.GetSize() - 1);
  delete f;
  SyncQueueBase();
}

void ConsoleInterp_K::Update(float dt) {
  Console_K* cons = gData.Cons;
  if (!cons) return;
  const float t = GetTime() == 0.0f ? 0.0f : dt;
  FileInterp_K* top = Top();
  // A blocking script passes over both the pause and the queue. Otherwise one queued command runs
  // per Update, and no script line in that frame.
  if (!top || !top->IsBlocking()) {
    if (cons->Flag & CONSOLE_PAUSED) return;
    const int base = top ? top->queueBase : 0;
    if (cons->NbPushedCommand() > base) {
      char line[CommandQueue_K::kLineSize];
      if (cons->PopCommand(line)) {
        int depth = 0;
        bool none = false;
        const unsigned long unknown = cons->UnknownCommandCount();
        const bool ok = DoCommand(ORIGIN_QUEUE, line, depth, none, nullptr);
        cons->NoteQueuedLine(line, ok, cons->UnknownCommandCount() != unknown);
      }
      if (Idle()) Deactivate();
      return;
    }
  }
  if (cons->Flag & CONSOLE_WAIT) {
    if (Idle()) Deactivate();
    return;
  }
  if (cons->Flag & CONSOLE_SKIP_FRAME) {
    cons->Flag &= ~CONSOLE_SKIP_FRAME;
    if (Idle()) Deactivate();
    return;
  }
  if (!top) {
    Deactivate();
    return;
  }
  if (!top->loaded) {
    // Still arriving: the stream callbacks wake the interpreter.
    if (cons->NbPushedCommand() <= top->queueBase) Deactivate();
    return;
  }
  char line[kLineSize];
  for (;;) {
    if (!top->file.ReadLine(line, sizeof line)) break;
    bool none = false;
    DoCommand(ORIGIN_SCRIPT, line, top->commentDepth, none, top);
    ++top->lineNumber;
    if (!IsActive() || Top() != top) return;  // a nested start took over
    const bool waiting = (cons->Flag & (CONSOLE_WAIT | CONSOLE_PAUSED)) != 0;
    if (waiting && !top->IsBlocking()) return;
    if (waiting) {
      // A blocking script that meets a wait or a pause loses its blocking for good, so from the
      // next Update on the pause and the queue apply to it.
      top->flags &= ~FileInterp_K::kBlocking;
      break;
    }
    if (none) continue;
    if (top->file.IsEOF()) break;
    // A script that does not block runs one command a frame, but while t is 0 it reads on like a
    // blocking one.
    if (t == 0.0f || top->IsBlocking()) continue;
    break;
  }
  if (!top->file.GotoNextString()) {
    if (top->commentDepth > 0)
      Console_K::PrintErrorString(~0ull, "Script %s ends inside a comment: a /* is never closed", top->name.Get());
    PopFile(true);
  }
  if (Idle()) Deactivate();
}

const char* ConsoleInterp_K::GetCurrentInterpBuffer() const {
  FileInterp_K* top = Top();
  return top && top->loaded ? reinterpret_cast<const char*>(top->file.GetData()) : nullptr;
}

long ConsoleInterp_K::GetCurrentInterpSize() const {
  FileInterp_K* top = Top();
  return top && top->loaded ? const_cast<File_K&>(top->file).GetSize() : 0;
}

namespace {
bool StartFromLine() {
  Console_K* cons = gData.Cons;
  if (!cons || cons->GetNbParam() < 2) {
    // Start, which normally clears the flag, is not reached here; a BSource without a name would
    // otherwise make the next Source block.
    if (cons) cons->Flag &= ~CONSOLE_BLOCKING;
    return true;
  }
  ConsoleInterp_K* interp = GetConsoleInterp();
  if (!interp) return true;
  const char* words[Console_K::kMaxParams];
  const int n = cons->GetNbParam() < Console_K::kMaxParams ? cons->GetNbParam() : Console_K::kMaxParams;
  for (int i = 0; i < n; ++i) words[i] = cons->GetParamStr(i);
  interp->Start(words[1], words, n);
  return true;
}
}  // namespace

bool Source() { return StartFromLine(); }

bool BSource() {
  if (gData.Cons) gData.Cons->Flag |= CONSOLE_BLOCKING;
  return StartFromLine();
}

bool ConsoleHelp() { return true; }

bool ConsolePause() {
  if (gData.Cons) gData.Cons->Flag |= CONSOLE_PAUSED;
  return true;
}
