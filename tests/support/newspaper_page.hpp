#pragma once
// Newspaper pages made in tests: columns of body text, headlines and pictures, printed as one
// scanned page image (or as vector shapes) under an invisible OCR text layer placed word by
// word, as OCR software writes it. Every word is printed as a dark bar exactly where its OCR
// word lies, so what a test expects of the text follows from the layout it built.

#include <random>
#include <string>
#include <vector>

namespace quillmark::testing {

// Points, from the page's top left corner.
struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct PrintOptions {
  double pixelsPerPoint = 2;  // the scan's resolution; 0 prints vector shapes and no image
  bool rotated = false;       // stored landscape with /Rotate 90, displayed upright
  bool logo = false;          // also a small 40 x 20 pixel image, drawn 80 x 40 points
};

class NewspaperPage {
public:
  explicit NewspaperPage(double width = 612, double height = 792) : width_(width), height_(height) {}

  // Fills the box with justified lines of words, drawn from a small vocabulary in a fixed
  // pseudo-random order; returns the lines as text, words joined by spaces.
  std::vector<std::string> bodyText(const Box& box, double fontSize = 8, double leading = 10);
  // One line of words set from (x, baseline); returns the line.
  std::string line(double x, double baseline, const std::vector<std::string>& words, double fontSize,
                   double extraSpace = 0);
  // A printed block without text (a picture, an advertisement's frame).
  void picture(const Box& box, int grey = 90);

  std::string pdf(const PrintOptions& options = {}) const;

  double width() const { return width_; }
  double height() const { return height_; }

private:
  struct Word {
    std::string text;
    double x, baseline, fontSize;
  };
  struct Block {
    Box box;
    int grey;
  };
  std::string content(const PrintOptions& options) const;
  std::string scan(double pixelsPerPoint) const;

  double width_;
  double height_;
  std::vector<Word> words_;
  std::vector<Block> blocks_;
  std::minstd_rand wordChoice_;  // the same sequence on every platform
  size_t nextWord_ = 0;
};

// Courier's advance: every glyph is 0.6 of the font size wide.
inline double courierWidth(const std::string& text, double fontSize) { return 0.6 * fontSize * text.size(); }

}  // namespace quillmark::testing
