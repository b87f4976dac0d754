/*
 * Builds a minimal valid PDF as text. pdfFromObjects numbers the given objects from 1, notes the
 * byte offset at which each one starts, and writes the cross-reference table, trailer and
 * startxref from those offsets. blankPdf supplies the objects: a catalog as object 1, a page tree
 * as object 2, one empty content stream as object 3 shared by every page, and page objects from
 * number 4 on.
 */
#include "tests/support/blank_pdf.hpp"

#include <cstdio>
#include <vector>

namespace quillmark::testing {

std::string pdfFromObjects(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the "N 0 obj" line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Object 0 is the required free-list head, which is why the count and /Size are one more than
  // the number of objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[24];
    // Each entry must be exactly 20 bytes: a 10-digit offset, a 5-digit generation, "n", and a
    // space-newline ending. The 24-byte buffer holds that plus the terminator.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string blankPdf(int pages, int side) {
  std::vector<std::string> objects;
  std::string kids;
  // For pages = 2 this gives "4 0 R 5 0 R ", matching the numbers the page objects get below.
  for (int page = 0; page < pages; ++page) kids += std::to_string(4 + page) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Length 0 >>\nstream\n\nendstream");
  const std::string box = std::to_string(side);
  for (int page = 0; page < pages; ++page) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + " " + box +
                      "] /Contents 3 0 R >>");
  }
  return pdfFromObjects(objects);
}

}  // namespace quillmark::testing
