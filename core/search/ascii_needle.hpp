#pragma once
// Finding an ASCII string in UTF-8 bytes the way the exact patterns compare text: through simple
// case folding. Lets a search skip the UTF-16 conversion of text that cannot hold a match.
//
// Folding maps ASCII only onto ASCII, and only two characters outside ASCII onto ASCII letters:
// KELVIN SIGN onto k and LONG S onto s. Text holding one of those for a letter of the needle may
// match where its bytes do not; `foldsOntoNeedle` tells the caller to look at such text whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::search {

class AsciiNeedle {
public:
  // `folded`: ASCII, not empty, already case-folded (lower case).
  explicit AsciiNeedle(std::string folded);

  // The byte offset of the first occurrence at or after `from` in `bytes`, in any case; npos
  // when there is none.
  std::size_t find(std::string_view bytes, std::size_t from = 0) const;

  // Whether `bytes` hold a non-ASCII character whose case folding is one of the needle's
  // characters.
  bool foldsOntoNeedle(std::string_view bytes) const;

  std::size_t size() const { return folded_.size(); }
  const std::string& folded() const { return folded_; }

private:
  bool matchesAt(const char* at) const;

  std::string folded_;
  std::vector<std::string> foldingIn_;  // UTF-8 of the characters that fold onto the needle's
};

}  // namespace quillmark::search
