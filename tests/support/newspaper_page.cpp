/*
 * Builds a page as a list of placed words and grey blocks, then renders it as a one-page PDF.
 * bodyText and line add to words_, and picture adds to blocks_. content draws the blocks and a
 * dark bar per word, or just the scan image, and then invisible text for every word. scan
 * rasterises the same boxes into grey pixels. Box y counts down from the top; the PDF code flips
 * it with height_ - y.
 */
#include "tests/support/newspaper_page.hpp"

#include "tests/support/blank_pdf.hpp"
#include "tests/support/pdf_syntax.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace quillmark::testing {
namespace {

// Words are picked by index, nextWord_ modulo 24.
constexpr std::array<const char*, 24> kVocabulary = {
    "the", "harbour", "council", "met", "on", "tuesday", "evening", "to", "discuss", "new", "bridge", "and",
    "its", "cost", "mayor", "said", "that", "work", "would", "begin", "in", "spring", "before", "ships"};
// Ink grey, out of 255.
constexpr int kInkGrey = 30;
constexpr double kInkHeight = 0.7;  // of the font size: the x-height and a little

// The bar a word is printed as, from its baseline up.
Box inkOf(const std::string& text, double x, double baseline, double fontSize) {
  // For "the" at 8 points the bar is 14.4 wide and 5.6 high, and its bottom edge sits on the
  // baseline.
  return {x, baseline - kInkHeight * fontSize, courierWidth(text, fontSize), kInkHeight * fontSize};
}

}  // namespace

std::vector<std::string> NewspaperPage::bodyText(const Box& box, double fontSize, double leading) {
  std::vector<std::string> lines;
  const double space = courierWidth(" ", fontSize);
  // The first baseline lies one font size below the box top; for y 100, height 30, size 8 and
  // leading 10 the baselines are 108, 118 and 128.
  for (double baseline = box.y + fontSize; baseline <= box.y + box.height; baseline += leading) {
    std::vector<std::string> words;
    double used = 0;
    for (;;) {
      // The page's first word is kVocabulary[0], since nextWord_ starts at 0. A word that does not
      // fit leaves nextWord_ unchanged, so it opens the next line.
      const std::string word = kVocabulary[nextWord_ % kVocabulary.size()];
      const double width = courierWidth(word, fontSize);
      // A space is counted only between words, not before the first.
      if (used + (words.empty() ? 0 : space) + width > box.width) break;
      used += (words.empty() ? 0 : space) + width;
      words.push_back(word);
      nextWord_ = static_cast<size_t>(wordChoice_());
    }
    // A word wider than the whole box leaves the line empty, and that baseline is skipped.
    if (words.empty()) continue;
    // Justified, as newspapers set their columns: the spare width goes into the spaces.
    const double extra = words.size() > 1 ? (box.width - used) / static_cast<double>(words.size() - 1) : 0;
    lines.push_back(line(box.x, baseline, words, fontSize, extra));
  }
  return lines;
}

std::string NewspaperPage::line(double x, double baseline, const std::vector<std::string>& words, double fontSize,
                                double extraSpace) {
  std::string text;
  for (const std::string& word : words) {
    // Every word is recorded in words_, also when line() is called directly.
    words_.push_back({word, x, baseline, fontSize});
    // The returned text has single spaces, while x advances by the word, a space and the extra
    // width.
    x += courierWidth(word + " ", fontSize) + extraSpace;
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

void NewspaperPage::picture(const Box& box, int grey) { blocks_.push_back({box, grey}); }

std::string NewspaperPage::scan(double pixelsPerPoint) const {
  // A 612-point width at 2 pixels per point gives 1224 pixels.
  const int width = static_cast<int>(std::lround(width_ * pixelsPerPoint));
  const int height = static_cast<int>(std::lround(height_ * pixelsPerPoint));
  // The pixels start white (255), one byte each, row by row.
  std::string pixels(static_cast<size_t>(width) * height, static_cast<char>(255));
  const auto paint = [&](const Box& box, int grey) {
    // Edges are clamped to the image, so a box that runs past the page is cropped; max(0, x1 - x0)
    // keeps a box lying fully outside from filling anything.
    const int x0 = std::max(0, static_cast<int>(std::lround(box.x * pixelsPerPoint)));
    const int x1 = std::min(width, static_cast<int>(std::lround((box.x + box.width) * pixelsPerPoint)));
    const int y0 = std::max(0, static_cast<int>(std::lround(box.y * pixelsPerPoint)));
    const int y1 = std::min(height, static_cast<int>(std::lround((box.y + box.height) * pixelsPerPoint)));
    for (int y = y0; y < y1; ++y) {
      std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + x0, std::max(0, x1 - x0),
                  static_cast<char>(grey));
    }
  };
  // Blocks are painted first, and word bars are painted over them.
  for (const Block& block : blocks_) paint(block.box, block.grey);
  for (const Word& word : words_) paint(inkOf(word.text, word.x, word.baseline, word.fontSize), kInkGrey);
  return pdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                    std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                pixels);
}

std::string NewspaperPage::content(const PrintOptions& options) const {
  std::string out = "q\n";
  // Drawn in upright page space; a rotated page stores it turned a quarter the other way.
  if (options.rotated) out += "0 1 -1 0 " + pdfNumber(height_) + " 0 cm\n";
  const auto rect = [&](const Box& box, double grey) {
    // PDF's origin is the bottom left, so the rectangle's bottom is height_ - y - height.
    return pdfNumber(grey) + " g " + pdfNumber(box.x) + " " + pdfNumber(height_ - box.y - box.height) + " " +
           pdfNumber(box.width) + " " + pdfNumber(box.height) + " re f\n";
  };
  if (options.pixelsPerPoint > 0) {
    // The scan is stretched over the whole page.
    out += "q " + pdfNumber(width_) + " 0 0 " + pdfNumber(height_) + " 0 0 cm /Scan Do Q\n";
  } else {
    for (const Block& block : blocks_) out += rect(block.box, block.grey / 255.0);
    for (const Word& word : words_) {
      out += rect(inkOf(word.text, word.x, word.baseline, word.fontSize), kInkGrey / 255.0);
    }
  }
  // The logo is 80 x 40 points at x 20, with its top 20 points below the page top.
  if (options.logo) out += "q 80 0 0 40 20 " + pdfNumber(height_ - 60) + " cm /Logo Do Q\n";
  // Render mode 3 makes the text invisible, so only the scan or the bars show.
  out += "BT 3 Tr\n";
  for (const Word& word : words_) {
    // Each word is placed by its own text matrix at its baseline, in its own font size.
    out += "/Ocr " + pdfNumber(word.fontSize) + " Tf 1 0 0 1 " + pdfNumber(word.x) + " " +
           pdfNumber(height_ - word.baseline) + " Tm (" + pdfEscaped(word.text) + ") Tj\n";
  }
  return out + "ET\nQ\n";
}

std::string NewspaperPage::pdf(const PrintOptions& options) const {
  const std::string mediaBox = options.rotated ? pdfNumber(height_) + " " + pdfNumber(width_)
                                               : pdfNumber(width_) + " " + pdfNumber(height_);
  // These references use the places in the list passed below: the font is 5, the scan 6 and the
  // logo 7.
  std::string resources = "/Font << /Ocr 5 0 R >> /XObject << ";
  if (options.pixelsPerPoint > 0) resources += "/Scan 6 0 R ";
  if (options.logo) resources += "/Logo 7 0 R ";
  resources += ">>";
  // The logo image is always built and kept at object 7, even when no resource names it.
  std::string logo = pdfStream("/Type /XObject /Subtype /Image /Width 40 /Height 20 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 8",
                            std::string(40 * 20, static_cast<char>(60)));
  // Object 6 is an empty dictionary when there is no scan, so the logo keeps number 7.
  return pdfFromObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + mediaBox + "] " +
          (options.rotated ? "/Rotate 90 " : "") + "/Resources << " + resources + " >> /Contents 4 0 R >>",
      pdfStream("", content(options)),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
      options.pixelsPerPoint > 0 ? scan(options.pixelsPerPoint) : "<< >>",
      logo,
  });
}

}  // namespace quillmark::testing
