#pragma once
// PDFs with a text layer, written as PDF text so a test controls exactly what is drawn and in
// which order: visible or invisible text (as OCR layers are drawn over a scan), a small image
// under it, a font whose ToUnicode map is broken.

#include <string>
#include <vector>

namespace quillmark::testing {

struct TextPdfPage {
  double width = 612;  // points
  double height = 792;
  std::string content;  // the content stream; fonts /F1 (Helvetica) and /F2 (broken map), image /Im1
};

struct TextPdfOptions {
  bool encrypted = false;  // a standard security handler whose empty password does not open it
};

std::string textPdf(const std::vector<TextPdfPage>& pages, TextPdfOptions options = {});

// "BT /F1 {size} Tf [3 Tr] {x} {y} Td ({text}) Tj ET", with the text escaped. Render mode 3
// draws nothing, as an OCR layer does.
std::string drawText(double x, double y, const std::string& text, bool invisible = false, double size = 12,
                     const std::string& font = "F1");
// The image stretched over the rectangle.
std::string drawImage(double x, double y, double width, double height);

// Makes `path` a file of `size` bytes without writing them (a sparse file).
void makeSparseFile(const std::string& path, long long size);

}  // namespace quillmark::testing
