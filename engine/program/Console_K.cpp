#include "engine/program/Console_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/String_K.h"

void Console_K::RegisterCommand(const char* name, Handler handler, const char* /*help*/) {
  for (auto& c : commands_)
    if (!stricmp(c.name.c_str(), name)) {
      c.handler = handler;
      return;
    }
  commands_.push_back({name, handler});
}

bool Console_K::InterpCommand(const char* line, unsigned long) {
  if (!line) return false;
  while (*line == ' ' || *line == '\t') ++line;
  std::size_t n = std::strcspn(line, " \t;");
  std::string word(line, n);
  for (auto& c : commands_)
    if (!stricmp(c.name.c_str(), word.c_str())) return c.handler ? c.handler() : false;
  return false;
}

void Console_K::PushCommand(const char* line, bool urgent) {
  if (!line) return;
  if (urgent)
    queue_.emplace_front(line);
  else
    queue_.emplace_back(line);
}

void Console_K::Update() {
  if (Flag & 0x20) return;
  if (queue_.empty()) return;
  std::string line = std::move(queue_.front());
  queue_.pop_front();
  if (!InterpCommand(line.c_str())) std::printf("Console: not understood: %s\n", line.c_str());
}

void Console_K::SetVar(const char* name, const char*) {
  if (!IsVar(name)) vars_.emplace_back(name);
}

bool Console_K::IsVar(const char* name) const {
  for (auto& v : vars_)
    if (!stricmp(v.c_str(), name)) return true;
  return false;
}

void Console_K::PrintBoxString(const char* title, const char* format, const char* argument) {
  char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(text, sizeof text, format ? format : "%s", argument ? argument : "");
#pragma GCC diagnostic pop
  std::size_t width = std::strlen(text);
  if (title && std::strlen(title) > width) width = std::strlen(title);
  std::string rule(width + 4, '*');
  std::fprintf(stderr, "%s\n", rule.c_str());
  if (title && *title) std::fprintf(stderr, "* %-*s *\n", static_cast<int>(width), title);
  std::fprintf(stderr, "* %-*s *\n%s\n", static_cast<int>(width), text, rule.c_str());
}
