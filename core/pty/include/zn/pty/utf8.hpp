// Cuts a terminal's raw byte chunks into text that never splits a UTF-8
// character.
#pragma once

#include <string>
#include <string_view>

namespace zn {

// Not thread-safe: one chunker belongs to one reader.
class Utf8Chunker {
 public:
  // The text complete so far (possibly empty): the previous unfinished
  // character, if any, plus `chunk`, with each invalid sequence replaced by
  // U+FFFD. A character cut off at the end of `chunk` is held back (at most
  // three bytes) until the next call.
  std::string push(std::string_view chunk);

 private:
  std::string pendente_;
};

}  // namespace zn
