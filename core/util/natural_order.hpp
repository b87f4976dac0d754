#pragma once
// File names in natural order (page2 before page10), by ICU's collation in numeric mode: the
// order the interface's locale-aware comparison shows. The queue of a new run and the pages of a
// saved batch both sort with it, so a document's files appear in one order everywhere.

#include <memory>
#include <string_view>

namespace quillmark::util {

class NaturalOrder {
public:
  // Throws util::Error (Internal) when ICU has no collator.
  NaturalOrder();
  ~NaturalOrder();
  NaturalOrder(const NaturalOrder&) = delete;
  NaturalOrder& operator=(const NaturalOrder&) = delete;

  // UTF-8 names; true when `a` sorts before `b`. One object per thread.
  bool less(std::string_view a, std::string_view b) const;

private:
  struct Collator;
  std::unique_ptr<Collator> collator_;
};

}  // namespace quillmark::util
