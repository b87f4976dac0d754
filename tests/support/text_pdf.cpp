#include "tests/support/text_pdf.hpp"

#include "tests/support/blank_pdf.hpp"
#include "tests/support/pdf_syntax.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillmark::testing {
namespace {

// Maps "A" to U+0000 and "B" to a lone surrogate, "C" to "C": what a damaged ToUnicode map gives.
const char* kBrokenMap =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "1 begincodespacerange <00> <FF> endcodespacerange\n"
    "3 beginbfchar <41> <0000> <42> <D800> <43> <0043> endbfchar\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end";

}  // namespace

std::string textPdf(const std::vector<TextPdfPage>& pages, TextPdfOptions options) {
  // 1 catalog, 2 pages, 3 Helvetica, 4 image, 5 broken font, 6 its map, then page and content
  // pairs, then the encryption dictionary.
  constexpr int kFirstPage = 7;
  std::vector<std::string> objects;
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(kFirstPage + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back(pdfStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8",
                           std::string("\x40\xC0\xC0\x40", 4)));
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>");
  objects.push_back(pdfStream("", kBrokenMap));
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto& page = pages[i];
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pdfNumber(page.width) + " " +
                      pdfNumber(page.height) + "] /Resources << /Font << /F1 3 0 R /F2 5 0 R >> /XObject << /Im1 4 0 R >> >> "
                      "/Contents " + std::to_string(kFirstPage + 2 * i + 1) + " 0 R >>");
    objects.push_back(pdfStream("", page.content));
  }
  if (!options.encrypted) return pdfFromObjects(objects);
  // An encryption dictionary whose keys match no password: readers must refuse the file. The
  // trailer follows the cross-reference table, so adding to it moves no offset.
  const std::string filler(64, 'A');
  objects.push_back("<< /Filter /Standard /V 1 /R 2 /O <" + filler + "> /U <" + filler + "> /P -4 >>");
  std::string pdf = pdfFromObjects(objects);
  const std::string size = "/Size " + std::to_string(objects.size() + 1);
  pdf.insert(pdf.find(size) + size.size(), " /Encrypt " + std::to_string(objects.size()) + " 0 R /ID [<" +
                                               std::string(32, '0') + "> <" + std::string(32, '0') + ">]");
  return pdf;
}

std::string drawText(double x, double y, const std::string& text, bool invisible, double size, const std::string& font) {
  return "BT /" + font + " " + pdfNumber(size) + " Tf " + (invisible ? "3 Tr " : "") + pdfNumber(x) + " " + pdfNumber(y) +
         " Td (" + pdfEscaped(text) + ") Tj ET\n";
}

std::string drawImage(double x, double y, double width, double height) {
  return "q " + pdfNumber(width) + " 0 0 " + pdfNumber(height) + " " + pdfNumber(x) + " " + pdfNumber(y) + " cm /Im1 Do Q\n";
}

void makeSparseFile(const std::string& path, long long size) {
  { std::ofstream create(path, std::ios::binary); }
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
}

}  // namespace quillmark::testing
