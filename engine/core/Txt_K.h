#pragma once
// A text resource: the bytes of a text loaded from a big file, for the
// engine's text parsers.
#include "engine/core/BaseObject_K.h"

class Txt_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  ~Txt_K() override;
  // Data: a 32-bit size s, then s bytes of text.
  void Load(void** cursor) override;

  const char* GetText() const { return text_; }
  unsigned long GetTextSize() const { return size_; }

 private:
  void FreeText();

  char* text_ = nullptr;
  unsigned long size_ = 0;
};
