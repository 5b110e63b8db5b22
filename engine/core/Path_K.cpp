/*
 * Converts file names between the data-base and system forms, splits and resolves paths, and
 * handles the console commands that set the roots. PathKDBToSys joins DBPath and the name, and
 * hands the result out only after the length test and IsPathConfined; PathSysToDB takes the root
 * off again. The commands check their argument with IsPathConfined before storing it in gCore or
 * its class manager, and the DBPath stored there steers later conversions. gCore must therefore be
 * set up before the conversions or commands run.
 */
#include "engine/core/Path_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

inline bool Separator(char c) { return c == '\\' || c == '/'; }

// Copies text into out (kPathSize bytes); false (out empty) when it does not fit.
bool CopyPath(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  if (n >= kPathSize) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text, n + 1);
  return true;
}

// Copies [from, from + n) into out, cut to kPathSize - 1 characters.
void CopyPart(char* out, const char* from, std::size_t n) {
  if (!out) return;
  if (n >= kPathSize) n = kPathSize - 1;
  std::memcpy(out, from, n);
  out[n] = 0;
}

// The bytes are compared as unsigned: where char is signed, a byte such as 0xE9 would be negative
// and never match the table.
bool HasMacUnsupported(const char* text) {
  static const unsigned char kChars[] = {0xE9, 0xE8, 0xF9, 0xE7, 0xE0, '^'};
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    for (unsigned char c : kChars)
      if (*p == c) return true;
  return false;
}

}  // namespace

bool IsPathConfined(const char* sys) {
  if (!sys || !*sys) return true;
  if (Separator(sys[0]) || std::strchr(sys, ':')) return false;
  // Depth counts the named parts entered so far; empty parts and single dots leave it alone.
  // A\..\B goes 1, 0, 1 and passes, while A\..\..\B reaches -1 and is refused.
  int depth = 0;
  const char* p = sys;
  while (*p) {
    const char* end = p;
    while (*end && !Separator(*end)) ++end;
    const std::size_t n = static_cast<std::size_t>(end - p);
    if (n == 2 && p[0] == '.' && p[1] == '.') {
      if (--depth < 0) return false;
    } else if (n > 0 && !(n == 1 && p[0] == '.')) {
      ++depth;
    }
    p = *end ? end + 1 : end;
  }
  return true;
}

bool PathKDBToSys(const char* db, char* sys) {
  sys[0] = 0;
  if (!db) return true;
  char work[kPathSize];
  if (!CopyPath(work, db)) {
    ConsoleSink_K::PrintErrorString(0, "Path longer than %zu characters refused: %.60s...", kPathSize - 1, db);
    return false;
  }
  for (char* p = work; *p; ++p)
    if (*p == '>') *p = '\\';
  const bool dataBase = !std::strncmp(work, "DB:", 3);
  if (dataBase && HasMacUnsupported(work)) {
    // The warning must not be tagged with the errors of whoever asked.
    const uint32_t saved[2] = {gCore->words[0], gCore->words[1]};
    gCore->words[0] = gCore->words[1] = 0;
    {
      // The inner block ends the life of context before the saved words are put back. This is a
      // warning only; the conversion goes on.
      Error_K context(0, "PathKDBToSys");
      ConsoleSink_K::PrintErrorString(0, "Macintosh non supported file name : %s", work);
    }
    gCore->words[0] = saved[0];
    gCore->words[1] = saved[1];
  }
  String_K<kPathSize * 2> result;
  if (dataBase) {
    result.StrCpy(gCore->DBPath);
    // With no data-base root set, its names start at the disc's root.
    const bool rootless = !gCore->DBPath.Get()[0] && Separator(work[3]);
    // With the root DATA, DB:>A>B becomes DATA\A\B. Without a root the separator after DB: is
    // dropped to give A\B, since IsPathConfined refuses a leading separator.
    result.StrCat(work + 3 + (rootless ? 1 : 0));
  } else {
    result.StrCpy(work);
  }
  if (result.StrLen() >= kPathSize) {
    ConsoleSink_K::PrintErrorString(0, "Path longer than %zu characters refused: %.60s...", kPathSize - 1,
                                result.Get());
    return false;
  }
  // The joined text is tested, so the limit is the disc's root and not DBPath: under the root
  // DATA, DB:>..>X passes as DATA\..\X, but one more step up is refused.
  if (!IsPathConfined(result)) {
    ConsoleSink_K::PrintErrorString(0, "Path outside the disc refused: %s", result.Get());
    return false;
  }
  std::memcpy(sys, result.Get(), result.StrLen() + 1);
  return true;
}

// With the root DATA, DATA\A\B becomes DB:>A>B. The comparison with the root is case-sensitive,
// and an empty root matches any path. Forward slashes are left as they are.
void PathSysToDB(const char* sys, char* db) {
  db[0] = 0;
  if (!sys || !*sys) return;
  const char* root = gCore->DBPath;
  const std::size_t rootLen = std::strlen(root);
  String_K<kPathSize> result;
  if (!std::strncmp(sys, root, rootLen)) {
    result.StrCpy("DB:");
    result.StrCat(sys + rootLen);
  } else {
    result.StrCpy(sys);
    ConsoleSink_K::PrintErrorString(0, ">? File Access Outside DB Path %s", sys);
  }
  for (char* p = result.Get(); *p; ++p)
    if (*p == '\\') *p = '>';
  std::memcpy(db, result.Get(), result.StrLen() + 1);
}

// A refused path shows only as an empty out; the false returned here does not mean failure.
bool PathKDBToApp(const char* db, String_K<256>& out, bool) {
  char sys[kPathSize];
  PathKDBToSys(db, sys);
  out.StrCpy(sys);
  return false;
}

// C:\DIR\FILE.TXT gives C:, \DIR\, FILE and .TXT. Only backslashes separate directories, and
// without one drive and dir come out empty. A dot at the very start belongs to the name. A null or
// empty path leaves the outputs untouched.
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext) {
  if (!path || !*path) return;
  const long len = static_cast<long>(std::strlen(path));
  long extPos = -1;
  for (long i = len - 1; i > 0; --i) {
    const char c = path[i];
    if (c == '\\' || c == ':') break;
    if (c == '.') {
      extPos = i;
      break;
    }
  }
  const long nameEnd = extPos >= 0 ? extPos : len;
  long slash = -1;
  for (long i = nameEnd - 1; i >= 0; --i)
    if (path[i] == '\\') {
      slash = i;
      break;
    }
  long colon = -1;
  if (slash >= 0)
    for (long i = slash; i >= 0; --i)
      if (path[i] == ':') {
        colon = i;
        break;
      }
  const auto size = [](long n) { return static_cast<std::size_t>(n); };
  if (slash >= 0) {
    CopyPart(drive, path, size(colon + 1));
    CopyPart(dir, path + colon + 1, size(slash - colon));
  } else {
    CopyPart(drive, path, 0);
    CopyPart(dir, path, 0);
  }
  CopyPart(name, path + slash + 1, size(nameEnd - slash - 1));
  if (extPos >= 0)
    CopyPart(ext, path + extPos, size(len - extPos));
  else
    CopyPart(ext, path, 0);
}

void Sys_K::GetAbsoluteFromPath(const char* path, char* out, const char* base) {
  out[0] = 0;
  if (!path) return;
  const std::size_t n = std::strlen(path);
  if (n <= 2 || path[1] == ':' || std::strchr(path, ';') || (path[0] == '\\' && path[1] == '\\')) {
    if (!CopyPath(out, path)) ConsoleSink_K::PrintErrorString(0, "Path longer than %zu characters refused", kPathSize - 1);
    return;
  }
  if (!base) base = "";
  long cut = -1;
  for (long i = static_cast<long>(std::strlen(base)) - 1; i >= 0; --i)
    if (base[i] == '\\') {
      cut = i;
      break;
    }
  const char* part = path;
  if (std::strstr(path, "..\\")) {
    for (const char* q = std::strstr(path, "..\\"); q; q = std::strstr(q + 3, "..\\")) {
      long k = cut - 1;
      while (k >= 0 && base[k] != '\\') --k;
      // base has no directory left to give up, so path is passed on with its climbing parts, which
      // IsPathConfined then refuses in AbsoluteArgument.
      if (k < 0) {
        CopyPath(out, path);
        return;
      }
      cut = k;
      part = q + 3;
    }
  } else if (std::strstr(path, ".\\")) {
    part = path + 2;
  }
  const std::size_t head = static_cast<std::size_t>(cut + 1);
  const std::size_t tail = std::strlen(part);
  if (head + tail >= kPathSize) {
    ConsoleSink_K::PrintErrorString(0, "Path longer than %zu characters refused: %.60s...", kPathSize - 1, path);
    return;
  }
  std::memcpy(out, base, head);
  std::memcpy(out + head, part, tail + 1);
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// The command's argument made absolute against the big-file root, or false
// (reported) when it would leave the disc.
bool AbsoluteArgument(const char* command, const char* argument, char* out) {
  Sys_K::GetAbsoluteFromPath(argument, out, gCore->BFRootPath);
  // An empty result for a non-empty argument means it was too long, which is already reported. An
  // empty argument is accepted and stays empty.
  if (!out[0] && argument[0]) return false;
  if (!IsPathConfined(out)) {
    ConsoleSink_K::PrintErrorString(0, "%s: path outside the disc refused: %s", command, argument);
    out[0] = 0;
    return false;
  }
  return true;
}

}  // namespace

bool SetDBPath() {
  ConsoleSink_K* c = &ConsoleSink_K::Get();
  if (!c || c->GetNbParam() != 2) return false;
  char path[kPathSize];
  if (!AbsoluteArgument("SetDBPath", c->GetParamStr(1), path)) return false;
  // PathSysToDB compares with this upper-case text exactly, so system paths must use the same case
  // to be recognised.
  strupr(path);
  const std::size_t n = std::strlen(path);
  // Data-base names such as DB:>A bring their own separator after the root.
  if (n && path[n - 1] == '\\') path[n - 1] = 0;
  gCore->DBPath.StrCpy(path);
  return true;
}

// Unlike SetDBPath, this does not resolve the argument against BFRootPath: the text is stored as
// given, in upper case.
bool SetDFPath() {
  ConsoleSink_K* c = &ConsoleSink_K::Get();
  if (!c || c->GetNbParam() != 2) return false;
  char path[kPathSize];
  if (!CopyPath(path, c->GetParamStr(1))) {
    ConsoleSink_K::PrintErrorString(0, "SetDFPath: path longer than %zu characters refused", kPathSize - 1);
    return false;
  }
  if (!IsPathConfined(path)) {
    ConsoleSink_K::PrintErrorString(0, "SetDFPath: path outside the disc refused: %s", path);
    return false;
  }
  gCore->DFPath.StrCpy(strupr(path));
  return true;
}

bool SetBFPath() {
  ConsoleSink_K* c = &ConsoleSink_K::Get();
  if (!c || c->GetNbParam() < 2) return false;
  if (!gCore->ClassMgr) {
    ConsoleSink_K::PrintErrorString(0, "SetBFPath: no class manager");
    return false;
  }
  char dir[kPathSize];
  if (!AbsoluteArgument("SetBFPath", c->GetParamStr(1), dir)) return false;
  const char* prefix = c->GetNbParam() == 3 ? c->GetParamStr(2) : gCore->BFRootPath.Get();
  char checked[kPathSize];
  if (!CopyPath(checked, prefix) || !IsPathConfined(checked)) {
    ConsoleSink_K::PrintErrorString(0, "SetBFPath: source path refused: %.60s", prefix);
    return false;
  }
  // Both texts have passed their checks by now, so a refusal leaves the two earlier settings
  // unchanged.
  gCore->ClassMgr->bigFileDir.StrCpy(dir);
  gCore->ClassMgr->bigFilePrefix.StrCpy(checked);
  return true;
}

// Reading and writing big files exclude each other, so setting one flag clears the other. The mode
// is compared without regard to case, and an unknown one changes nothing.
bool EnableBF() {
  ConsoleSink_K* c = &ConsoleSink_K::Get();
  if (!c || c->GetNbParam() < 2 || !gCore->ClassMgr) return false;
  const char* mode = c->GetParamStr(1);
  if (!stricmp(mode, "Read")) {
    gCore->ClassMgr->bigFileRead = true;
    gCore->ClassMgr->bigFileWrite = false;
    return true;
  }
  if (!stricmp(mode, "Write")) {
    gCore->ClassMgr->bigFileWrite = true;
    gCore->ClassMgr->bigFileRead = false;
    return true;
  }
  return false;
}
