#pragma once
// A PDF of blank pages, written by hand with a correct cross-reference table, for tests that
// need a real document without a PDF writer.

#include <string>
#include <vector>

namespace quillmark::testing {

// A PDF file of these objects, numbered from 1 (object 1 must be the catalog), with its
// cross-reference table and trailer.
std::string pdfFromObjects(const std::vector<std::string>& objects);

// `pages` blank pages of `side` x `side` points.
std::string blankPdf(int pages, int side);

}  // namespace quillmark::testing
