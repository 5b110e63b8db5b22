#pragma once
// A flash memory that fails or loses its power at one step of one file's
// writes: the n-th create, open, write, flush, rename or folder flush on that
// file fails (and the program goes on), or the power goes there (that step
// and everything after it do nothing, as in a program killed at that moment,
// until the flash is mounted again). Installed for its lifetime.
#include <string>

#include "host/flash/Flash.h"

class FaultyFlash {
 public:
  FaultyFlash(host::flash::Step step, host::flash::Outcome outcome, std::string key, int nth = 1);
  ~FaultyFlash();
  FaultyFlash(const FaultyFlash&) = delete;
  FaultyFlash& operator=(const FaultyFlash&) = delete;
  // Whether the step was reached and the fault given.
  bool Fired() const { return fired_; }

 private:
  static host::flash::Outcome At(void* self, host::flash::Step step, const std::string& key);

  host::flash::Step step_;
  host::flash::Outcome outcome_;
  std::string key_;
  int left_;
  bool fired_ = false;
};
