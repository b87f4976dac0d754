#pragma once
// The edit table of an OCR-tolerant word (tolerant_word.hpp) fed one text character at a time,
// for terms too long for SlipAutomaton's bit sets. Rows hold the slips of the text so far against
// every prefix of the term; two earlier rows are kept for the pair rule. Uses per-thread scratch
// rows, so one table lives at a time on each thread.

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillmark::search {

class SlipTable {
public:
  // `term` lower-cased; borrowed for the table's life.
  SlipTable(std::u16string_view term, int allowance);

  // Reads one more text character; false once no prefix of the term is within the allowance.
  bool feed(char16_t c);
  std::size_t consumed() const { return consumed_; }
  // Slips between the text read and the whole term; above the allowance when out of reach.
  int termCost() const;

private:
  std::u16string_view term_;
  std::size_t allowance_;
  // For column j (term prefix of length j >= 2): the letter the term pair ending there stands
  // for, or 0.
  std::vector<char16_t> columnPairLetter_;
  // Scratch rows per thread, grown only when a longer term needs them.
  static thread_local std::vector<int> older_;
  static thread_local std::vector<int> previous_;
  static thread_local std::vector<int> current_;
  std::size_t consumed_ = 0;
  char16_t last_ = 0;
};

}  // namespace quillmark::search
