/*
 * Fills a table of folders, each a name with a member draw function, and runs the enabled ones
 * after the base console's own frame work. InitConsole must run first, since it sizes and fills
 * that table; until then Update finds no folder to draw. Message lines go to ExceptionReport and
 * are then written and flushed at once.
 */
#include "engine/program/GCConsole_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/program/PopupMenu_K.h"

GCConsole_K::GCConsole_K() { popup_ = K_NEW("PopupMenu_K") PopupMenu_K(); }

GCConsole_K::~GCConsole_K() { folders_.Flush(); }

bool GCConsole_K::InitConsole() {
  InitFolders();
  EnableFlag(CONSOLE_PLATFORM);
  return true;
}

void GCConsole_K::CloseConsole() {}

void GCConsole_K::InitFolders() {
  folders_.SetSize(kNbFolders, false);
  static const struct {
    const char* name;
    void (GCConsole_K::*draw)(float);
  } table[kNbFolders] = {
      {"System Infos", &GCConsole_K::SystemDraw},
      {"Message", &GCConsole_K::MessageDraw},
      {"Script", &GCConsole_K::ScriptDraw},
      {"", nullptr},
  };
  for (int i = 0; i < kNbFolders; ++i) {
    std::snprintf(folders_[i].name, sizeof folders_[i].name, "%s", table[i].name);
    folders_[i].draw = table[i].draw;
  }
  InitConsoleSystem();
  // Folder i answers to bit 1 << i, so these two calls leave just the first folder enabled.
  DisableFolder(0x2 | 0x4 | 0x8);
  EnableFolder(0x1);
}

void GCConsole_K::InitConsoleSystem() {}

void GCConsole_K::Update(float dt) {
  Console_K::Update(dt);
  // The limit of 32 keeps the shift within the mask's bits, and the null test passes over the
  // unnamed last folder.
  for (int i = 0; i < GetNbFolders() && i < 32; ++i)
    if ((folder_ & (1ul << i)) && folders_[i].draw) (this->*folders_[i].draw)(dt);
}

void GCConsole_K::SystemDraw(float) {}
void GCConsole_K::MessageDraw(float) {}
void GCConsole_K::ScriptDraw(float) {}

void GCConsole_K::SaveMessage(const char* text) {
  ExceptionReport(text);
  // The buffer's lines end in "\r\n"; the host's output wants "\n".
  std::size_t n = std::strlen(text);
  while (n && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  FILE* to = errorLine_ ? stderr : stdout;
  std::fwrite(text, 1, n, to);
  std::fputc('\n', to);
  std::fflush(to);
  EmptyMessageLines();
}

void GCConsole_K::Flush() {
  if (!(gData.ProgramFlags & 0x800) && msgBuffer_) msgBuffer_[0] = 0;
}

void GCConsole_K::DisplayStatus(unsigned long, const char*) {}
