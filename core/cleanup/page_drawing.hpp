#pragma once
// What a page draws, as page splitting needs it: every image with its pixel size and where it
// lands, and the words of its text (visible or the invisible OCR layer of a scan).

#include "core/cleanup/ocr_word.hpp"
#include "core/images/pdf_document.hpp"

#include <stop_token>
#include <vector>

namespace quillmark::cleanup {

struct DrawnImage {
  int pixelWidth = 0;
  int pixelHeight = 0;
  double widthOnPage = 0;  // points: the length of the image's drawn x axis
  bool sideways = false;   // drawn turned by about a quarter turn
};

struct PageDrawing {
  images::PageBox page;             // displayed size in points
  std::vector<DrawnImage> images;   // in drawing order
  std::vector<OcrWord> words;       // in drawing order
};

// Walks the page's content once. Text of every rendering mode counts, the invisible one of OCR
// layers included; glyphs are merged into words where they follow each other on a line without
// white space between them. Images drawn inside forms, patterns and inline images all count.
// Throws util::Error (Format) when the page cannot be read; CancelledError on `stop`.
PageDrawing readPageDrawing(images::PdfDocument& document, int pageNumber, std::stop_token stop = {});

}  // namespace quillmark::cleanup
