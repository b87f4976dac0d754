/*
 * Lays out a heading, the body text and a footer on as many text pages as needed, handing each
 * page's content stream to PdfFileWriter. PageFiller holds the content of the page in progress and
 * the baseline y_, which starts one margin below the top and moves down by one line height per
 * line. run draws the heading and fills each paragraph of the cleaned text. emit closes a full
 * page and starts the next, finishPage adds the footer and writes the page, and run's own final
 * finishPage writes the last page.
 */
#include "core/results/pdf_text_layout.hpp"

#include "core/results/pdf_file_writer.hpp"
#include "core/util/utf8.hpp"

#include <vector>

namespace quillmark::results {
namespace {

constexpr double kMargin = 72;
constexpr double kTitleGap = 16;
constexpr double kBottomReserve = 50;
constexpr double kFooterY = 30;
constexpr double kLineGap = 2;
constexpr double kFooterGray = 0.5;
constexpr const char* kTabAsSpaces = "    ";

bool removedControl(char32_t c) { return c <= 8 || c == 11 || c == 12 || (c >= 14 && c <= 31); }

class PageFiller {
public:
  PageFiller(PdfFileWriter& writer, const TextPageGeometry& geometry, const TextDocument& document)
      : writer_(writer), g_(geometry), document_(document) {}

  void run() {
    startPage();
    content_ += writer_.fonts().drawText(oneLine(document_.heading), FontWeight::Bold, g_.sizes.title * g_.scale,
                                         kMargin * g_.scale, y_, 0);
    y_ -= (g_.sizes.title + kTitleGap) * g_.scale;
    const std::string text = cleanPdfText(document_.text);
    // `<=` lets text ending in a newline produce a final empty paragraph; "a\n\nb" gives "a", ""
    // and "b", and an empty paragraph draws no line and leaves no gap.
    for (size_t start = 0; start <= text.size();) {
      // find returns npos on the last paragraph, which min turns into the text's end.
      const size_t end = std::min(text.find('\n', start), text.size());
      fillLine(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    finishPage();
  }

private:
  // The heading and the footer are drawn on a single line each, with line breaks turned into
  // spaces.
  static std::string oneLine(const std::string& text) {
    std::string line = cleanPdfText(text);
    for (char& c : line) {
      if (c == '\n') c = ' ';
    }
    return line;
  }

  void startPage() {
    content_.clear();
    // The first baseline is one scaled margin below the top: height 792 at scale 1 gives 720.
    y_ = g_.pageHeight - kMargin * g_.scale;
  }

  void finishPage() {
    content_ += writer_.fonts().drawText(oneLine(document_.footer), FontWeight::Regular, g_.sizes.footer * g_.scale,
                                         kMargin * g_.scale, kFooterY * g_.scale, kFooterGray);
    writer_.addTextPage(g_.pageWidth, g_.pageHeight, content_);
  }

  // Greedy filling at single spaces; a word wider than the line stands alone, unbroken.
  void fillLine(std::string_view line) {
    PdfFonts& fonts = writer_.fonts();
    // The usable width is the page less two margins: 612 at scale 1 gives 468.
    const double limit = g_.pageWidth - 2 * kMargin * g_.scale;
    const double size = g_.sizes.body * g_.scale;
    const double space = fonts.width(" ", FontWeight::Regular) * size;
    std::string current;
    double currentWidth = 0;
    // Two spaces in a row make an empty word, which keeps the extra space in the line and adds one
    // space width.
    for (size_t start = 0; start <= line.size();) {
      const size_t end = std::min(line.find(' ', start), line.size());
      const std::string_view word = line.substr(start, end - start);
      start = end + 1;
      const double wordWidth = fonts.width(word, FontWeight::Regular) * size;
      const double candidate = current.empty() ? wordWidth : currentWidth + space + wordWidth;
      // A word is moved to a new line only when the line already holds something, so a word wider
      // than the limit is placed alone.
      if (candidate > limit && !current.empty()) {
        emit(current);
        current.assign(word);
        currentWidth = wordWidth;
      } else {
        if (!current.empty()) current += ' ';
        current += word;
        currentWidth = candidate;
      }
    }
    if (!current.empty()) emit(current);
  }

  void emit(const std::string& line) {
    // Checked before drawing, so at scale 1 a line is drawn on the current page only while y_ is
    // at least 122.
    if (y_ < (kMargin + kBottomReserve) * g_.scale) {
      finishPage();
      startPage();
    }
    content_ += writer_.fonts().drawText(line, FontWeight::Regular, g_.sizes.body * g_.scale, kMargin * g_.scale,
                                         y_, 0);
    // The line advance is the body size plus the gap: 10 pt at scale 1 moves down 12.
    y_ -= (g_.sizes.body + kLineGap) * g_.scale;
  }

  PdfFileWriter& writer_;
  const TextPageGeometry& g_;
  const TextDocument& document_;
  std::string content_;
  double y_ = 0;
};

}  // namespace

// Walks the text by code point; a CR followed by LF is consumed as one line break.
std::string cleanPdfText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t position = 0; position < text.size();) {
    const char32_t c = util::nextCodePoint(text, position);
    switch (c) {
      case 0x2018: case 0x2019: out += '\''; break;
      case 0x201C: case 0x201D: out += '"'; break;
      case 0x2013: out += '-'; break;
      case 0x2014: out += "--"; break;
      case 0x2026: out += "..."; break;
      case 0xA0: out += ' '; break;
      case '\t': out += kTabAsSpaces; break;
      case 0x85: case 0x2028: case 0x2029: out += '\n'; break;
      case '\r':
        if (position < text.size() && text[position] == '\n') ++position;
        out += '\n';
        break;
      default:
        if (c == util::kInvalidCodePoint || removedControl(c)) break;
        util::appendUtf8(out, c);
    }
  }
  return out;
}

void addTextPages(PdfFileWriter& writer, const TextPageGeometry& geometry, const TextDocument& document) {
  PageFiller(writer, geometry, document).run();
}

}  // namespace quillmark::results
