/*
 * Hooks the flash's steps while the object lives and answers one chosen step with the fault, once.
 */
#include "tests/support/FaultyFlash.h"

#include <utility>

namespace flash = host::flash;

FaultyFlash::FaultyFlash(flash::Step step, flash::Outcome outcome, std::string key, int nth)
    : step_(step), outcome_(outcome), key_(std::move(key)), left_(nth) {
  flash::SetStepHook(&FaultyFlash::At, this);
}

FaultyFlash::~FaultyFlash() { flash::SetStepHook(nullptr, nullptr); }

flash::Outcome FaultyFlash::At(void* self, flash::Step step, const std::string& key) {
  auto* f = static_cast<FaultyFlash*>(self);
  // The count drops only when step and key both match: with nth 3, two matches pass and the third
  // gets the fault.
  if (f->fired_ || step != f->step_ || key != f->key_ || --f->left_ > 0) return flash::Outcome::Go;
  f->fired_ = true;
  return f->outcome_;
}
