// A small text window for prompts and messages: it saves the cells it
// covers and puts them back when it closes.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/console.h"

namespace stepstaff {

class TextBox {
 public:
  // Screen cells, inclusive; text goes inside a one-cell margin.
  TextBox(int left, int top, int right, int bottom);
  ~TextBox();
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

 private:
  int left_, top_, right_, bottom_;
  std::vector<uint32_t> saved_;
  platform::con::TextInfo before_;
};

// Prints text at the text cursor, pauses, and blanks it again.
void flash_message(const char* text, int pause_ms);

}  // namespace stepstaff
