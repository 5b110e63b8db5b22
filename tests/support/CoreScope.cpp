/*
 * Stands in for the program around the core: a console that keeps messages and runs registered
 * commands, and a scope that swaps fresh managers into the core record. The test root marks the
 * handles in Roots during a handle check, which keeps those objects alive. Scopes must end in the
 * reverse order of their making, because each puts back what it found.
 */
#include "tests/support/CoreScope.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Name_K.h"

long TestLinked_K::live = 0;

namespace {

uint32_t IdOf(const std::string& text) { return Name_K::GetID(text.c_str(), 0); }

// Keeps capitals and digits only, at most 15 of them, so "PlayAnim_K" gives "PAK". A null name
// gives an empty string.
std::string ShortForm(const char* name) {
  std::string out;
  for (const char* p = name; p && *p && out.size() < 15; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) out += *p;
  return out;
}

}  // namespace

void TestConsole_K::MessageError(bool, unsigned long long, const char* format, va_list args) {
  char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // Longer text is cut to 1023 characters, and a format error leaves an empty line.
  if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
#pragma GCC diagnostic pop
  messages += text;
  messages += "\r\n";
}

void TestConsole_K::AddCommand(const char* name, ConsoleHandler_K handler, const char*) {
  commands_.push_back({IdOf(name ? name : ""), IdOf(ShortForm(name)), handler});
}

const char* TestConsole_K::GetParamStr(int i) const {
  return i >= 0 && i < static_cast<int>(words_.size()) ? words_[static_cast<std::size_t>(i)].c_str() : "";
}

bool TestConsole_K::IsParamFloat(int i) const {
  const char* word = GetParamStr(i);
  char* end = nullptr;
  std::strtof(word, &end);
  // The whole word must be used up: "1.5" passes, while "1.5x" and an empty word do not.
  return *word && end && !*end;
}

float TestConsole_K::GetParamFloat(int i) const { return IsParamFloat(i) ? std::strtof(GetParamStr(i), nullptr) : 0.0f; }

bool TestConsole_K::Run(const char* line) {
  std::vector<std::string> words;
  for (const char* p = line; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string w;
    while (*p && *p != ' ' && *p != '\t') {
      // Quotes may start inside a word: a"b c"d is the single word ab cd. An unclosed quote runs
      // to the end of the line.
      if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) w += *p;
        if (*p == '"') ++p;
      } else {
        w += *p++;
      }
    }
    words.push_back(w);
  }
  if (words.empty()) return false;
  const uint32_t id = IdOf(words[0]);
  // The command registered last answers first, as in the console's list.
  for (auto c = commands_.rbegin(); c != commands_.rend(); ++c) {
    if (!id || (c->nameId != id && c->shortId != id)) continue;
    // A handler may run another line, which replaces words_, so the caller's words are saved and
    // put back.
    const std::vector<std::string> outer = words_;
    words_ = words;
    const bool ok = c->handler();
    words_ = outer;
    return ok;
  }
  return false;
}

std::vector<BaseObject_KHdl>& CoreScope::Roots() {
  static std::vector<BaseObject_KHdl> roots;
  return roots;
}

long& CoreScope::RootStage() {
  static long stage = -1;
  return stage;
}

void CoreScope::MarkTestRoots(long stage) {
  // A stage of -1 marks at every call; with 2, only the call for stage 2 marks.
  if (RootStage() >= 0 && stage != RootStage()) return;
  for (const BaseObject_KHdl& h : Roots()) gCore->ClassMgr->MarkHandles(h);
}

CoreScope::CoreScope()
    : oldConsole_(&ConsoleSink_K::Get()), oldCm_(gCore->ClassMgr), oldMm_(gCore->ManipulatorMgr) {
  ConsoleSink_K::Install(&console_);
  cm_ = new ClassManager_K();
  gCore->ClassMgr = cm_;
  mm_ = new ManipulatorManager_K();
  gCore->ManipulatorMgr = mm_;
  Roots().clear();
  RootStage() = -1;
  HandleManager_K::SetRootMarkerForTests(MarkTestRoots);
}

CoreScope::~CoreScope() {
  // The roots go first, so that the check below finds nothing held by the test. An asynchronous
  // check under way is run to its end before the full one starts.
  HandleManager_K::SetRootMarkerForTests(nullptr);
  Roots().clear();
  // Everything the test left in the table goes, manipulators included.
  cm_->ForbidCheckHandles(false);
  while (cm_->IsAsynchCheckRunning()) cm_->Update(1.0f);
  cm_->CheckHandles();
  delete mm_;
  gCore->ManipulatorMgr = oldMm_;
  delete cm_;
  gCore->ClassMgr = oldCm_;
  ConsoleSink_K::Install(oldConsole_);
}

BaseObject_K* TestLinked_K::NewObject() { return NewObjectOf<TestLinked_K>(); }

bool TestLinked_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (const BaseObject_KHdl& h : refs) gCore->ClassMgr->MarkHandles(h);
  return true;
}
