/*
 * Compares UTF-8 file names with one ICU collator kept behind a private struct, so the header
 * needs no ICU include. The collator uses the root locale with numeric collation, so digit runs
 * compare by value, for example "page2" before "page10".
 */
#include "core/util/natural_order.hpp"

#include "core/util/error.hpp"

#include <unicode/coll.h>
#include <unicode/stringpiece.h>

namespace quillmark::util {

struct NaturalOrder::Collator {
  std::unique_ptr<icu::Collator> collator;
};

NaturalOrder::NaturalOrder() : collator_(std::make_unique<Collator>()) {
  UErrorCode status = U_ZERO_ERROR;
  collator_->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status)) {
    // Numeric mode is set only when creation succeeded; a failure here also lands in the throw
    // below.
    collator_->collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  }
  if (U_FAILURE(status) || !collator_->collator) {
    throw Error(ErrorKind::Internal, "Could not set up sorting of file names");
  }
}

NaturalOrder::~NaturalOrder() = default;

bool NaturalOrder::less(std::string_view a, std::string_view b) const {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator_->collator->compareUTF8(
      icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
      icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  // If ICU reports an error, plain byte order still gives the sort an answer instead of failing.
  if (U_FAILURE(status)) return a < b;
  return result == UCOL_LESS;
}

}  // namespace quillmark::util
