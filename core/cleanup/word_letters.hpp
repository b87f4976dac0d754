#pragma once
// Counting the characters and letters of an OCR word (Unicode letters of any script).

#include <string_view>

namespace quillmark::cleanup {

struct LetterCount {
  int characters = 0;  // code points
  int letters = 0;
};

LetterCount countLetters(std::string_view word);

}  // namespace quillmark::cleanup
