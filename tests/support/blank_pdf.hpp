#pragma once
// A PDF of blank pages, written by hand with a correct cross-reference table, for tests that
// need a real document without a PDF writer.

#include <string>

namespace quillmark::testing {

// `pages` blank pages of `side` x `side` points.
std::string blankPdf(int pages, int side);

}  // namespace quillmark::testing
