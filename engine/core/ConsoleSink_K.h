#pragma once
// The console as the engine's folders below the program reach it: error
// lines, the registration of their commands, the words of the line being run
// and the console's flag word. The console installs its sink when it is
// created; until then (and in programs made of the lower folders alone) error
// lines go to the error output, no command is registered and a line has no
// words.
#include <cstdarg>
#include <cstdint>

using ConsoleHandler_K = bool (*)();

class ConsoleSink_K {
 public:
  virtual ~ConsoleSink_K() = default;
  // An error line; pop lines end an error context.
  virtual void MessageError(bool pop, unsigned long long mask, const char* format, va_list args) = 0;
  virtual void AddCommand(const char* name, ConsoleHandler_K handler, const char* help) = 0;
  // Word 0 is the command itself.
  virtual int GetNbParam() const = 0;
  virtual const char* GetParamStr(int i) const = 0;
  // Whether word i reads whole as a number, and its value (0 when it does not).
  virtual bool IsParamFloat(int i) const = 0;
  virtual float GetParamFloat(int i) const = 0;
  virtual uint32_t GetFlag() const = 0;
  virtual void SetFlag(uint32_t flag) = 0;
  virtual void EnableFlag(unsigned long bits) = 0;
  virtual void DisableFlag(unsigned long bits) = 0;
  // Queues a line for a later frame (front: before the waiting lines), or
  // runs one now; false when refused or, without a console, always.
  virtual bool PushCommand(const char*, bool) { return false; }
  virtual bool InterpCommand(const char*) { return false; }

  // The installed sink; the stand-in described above when none is.
  static ConsoleSink_K& Get();
  // Null puts the stand-in back.
  static void Install(ConsoleSink_K* sink);

  static void PrintErrorString(unsigned long long mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
  static void PopErrorString(unsigned long long mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // An error of outside data (a faulty line of a text script, say): shown
  // even while the messages are off, as they are around such scripts.
  static void PrintDataError(unsigned long long mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// A scoped error context: while it lives its mask is part of the global error
// mask; when it ends it issues " From <context>" as an error line, so that an
// error reported meanwhile is followed by where it came from.
class Error_K {
 public:
  Error_K(unsigned long long mask, const char* context);
  ~Error_K();
  Error_K(const Error_K&) = delete;
  Error_K& operator=(const Error_K&) = delete;

  static unsigned long long GetGlobalMask();
  static void SetGlobalMask(unsigned long long mask);

 private:
  char text_[256];
  unsigned long long mask_;
};
