/*
 * Builds one clipping image from a page bitmap. The page is optionally turned, each region is cut
 * out in pixels, headers are scaled and stacked above the side-by-side columns, and a wrapped
 * caption bar is appended below. cutPieces fixes the output width and content height, and
 * captionBar sizes its text from that height. placePieces then copies the pieces into the canvas
 * that composeClipping fills with the background colour.
 */
#include "core/pdfedit/clip_composition.hpp"

#include "core/pdfedit/caption_font.hpp"
#include "core/util/utf8.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace quillmark::pdfedit {
namespace {

// The caption size in pixels is this share of the content height, clamped between the two limits
// below; line height and padding are multiples of that size.
constexpr double kCaptionShare = 0.025;  // of the content's height
constexpr int kSmallestCaption = 18;
constexpr int kLargestCaption = 48;
constexpr double kLineHeight = 1.3;      // of the caption size
constexpr double kBarPadding = 0.7;
const cv::Scalar kBarColour{0, 0, 0};

int rounded(double value) { return static_cast<int>(std::lround(value)); }

cv::Mat rotatedPage(const cv::Mat& source, double degrees) {
  // With no turn asked for, the same Mat is returned, sharing its pixels.
  if (degrees == 0) return source;
  const cv::Point2f centre(static_cast<float>(source.cols) / 2, static_cast<float>(source.rows) / 2);
  // OpenCV turns positive angles counter-clockwise on screen; the page turns clockwise.
  const cv::Mat turn = cv::getRotationMatrix2D(centre, -degrees, 1);
  cv::Mat rotated;
  // The rotated page keeps the source size, so corners turned outside are cut off and the
  // uncovered areas get the clip background.
  cv::warpAffine(source, rotated, turn, source.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, kClipBackground);
  return rotated;
}

cv::Rect pixelsOf(const ClipRegion& region, const cv::Mat& source, images::PageBox page) {
  // These are pixels per point on each axis, because regions are given in page points.
  const double sx = source.cols / page.width;
  const double sy = source.rows / page.height;
  const int x0 = std::clamp(rounded(region.x * sx), 0, source.cols);
  const int y0 = std::clamp(rounded(region.y * sy), 0, source.rows);
  const int x1 = std::clamp(rounded((region.x + region.width) * sx), 0, source.cols);
  const int y1 = std::clamp(rounded((region.y + region.height) * sy), 0, source.rows);
  // After clamping, a region lying wholly off the image has zero size, and cutPieces skips it.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct Pieces {
  std::vector<cv::Mat> headers;  // scaled to the output width
  std::vector<cv::Mat> columns;
  int width = 0;
  int height = 0;
};

Pieces cutPieces(const std::vector<ClipRegion>& regions, const cv::Mat& page, images::PageBox box) {
  Pieces pieces;
  std::vector<cv::Mat> headers;
  for (const ClipRegion& region : regions) {
    const cv::Rect rect = pixelsOf(region, page, box);
    if (rect.empty()) continue;
    (region.isHeader ? headers : pieces.columns).push_back(page(rect));
  }
  if (headers.empty() && pieces.columns.empty()) {
    throw util::Error(util::ErrorKind::Invalid, "No clips yet. Drag on the page to start.");
  }
  int columnsHeight = 0;
  for (const cv::Mat& column : pieces.columns) {
    // The gap goes only between columns: columns 400 and 300 wide give 400 + 16 + 300 = 716.
    pieces.width += column.cols + (pieces.width > 0 ? static_cast<int>(kClipGap) : 0);
    columnsHeight = std::max(columnsHeight, column.rows);
  }
  if (pieces.columns.empty()) {
    for (const cv::Mat& header : headers) pieces.width = std::max(pieces.width, header.cols);
  }
  for (const cv::Mat& header : headers) {
    // The header keeps its aspect ratio at the output width, with at least one row. For example,
    // 1000 x 200 scaled to 716 wide gives round(143.2) = 143 rows.
    const int height = std::max(1, rounded(static_cast<double>(header.rows) * pieces.width / header.cols));
    cv::Mat scaled;
    cv::resize(header, scaled, {pieces.width, height}, 0, 0, cv::INTER_AREA);
    pieces.height += scaled.rows + (pieces.height > 0 ? static_cast<int>(kClipGap) : 0);
    pieces.headers.push_back(std::move(scaled));
  }
  // One more gap separates the last header from the columns, matching the gap that placePieces
  // adds after each header.
  if (!pieces.headers.empty() && !pieces.columns.empty()) pieces.height += static_cast<int>(kClipGap);
  pieces.height += columnsHeight;
  return pieces;
}

void placePieces(const Pieces& pieces, cv::Mat& out) {
  int y = 0;
  for (const cv::Mat& header : pieces.headers) {
    header.copyTo(out(cv::Rect(0, y, header.cols, header.rows)));
    y += header.rows + static_cast<int>(kClipGap);
  }
  if (pieces.headers.empty()) y = 0;
  int x = 0;
  for (const cv::Mat& column : pieces.columns) {
    column.copyTo(out(cv::Rect(x, y, column.cols, column.rows)));
    x += column.cols + static_cast<int>(kClipGap);
  }
}

// The word broken between characters into pieces no wider than `width` (at least one each).
std::vector<std::string> brokenWord(const std::string& word, double width, const CaptionFont& font) {
  // Starting with one empty piece, and opening a new one only when the current piece is non-empty,
  // gives each piece at least one character, even a character wider than `width` on its own.
  std::vector<std::string> pieces{""};
  size_t position = 0;
  while (position < word.size()) {
    const size_t start = position;
    util::nextCodePoint(word, position);
    const std::string character = word.substr(start, position - start);
    if (!pieces.back().empty() && font.width(pieces.back() + character) > width) pieces.emplace_back();
    pieces.back() += character;
  }
  return pieces;
}

std::vector<std::string> captionLines(const std::string& caption, double width, const CaptionFont& font) {
  std::vector<std::string> lines;
  std::string current;
  size_t start = 0;
  while (start < caption.size()) {
    const size_t end = std::min(caption.find_first_of(" \t\n\r", start), caption.size());
    const std::string word = caption.substr(start, end - start);
    // Every whitespace character ends a word, so runs of whitespace yield empty words, which are
    // skipped; words are rejoined with single spaces.
    start = end + 1;
    if (word.empty()) continue;
    const std::string candidate = current.empty() ? word : current + " " + word;
    if (font.width(candidate) <= width) {
      current = candidate;
      continue;
    }
    if (!current.empty()) lines.push_back(current);
    std::vector<std::string> pieces = brokenWord(word, width, font);
    // The last piece of a broken word stays open so that following words can continue on its line;
    // the earlier pieces become lines of their own.
    current = pieces.back();
    pieces.pop_back();
    lines.insert(lines.end(), pieces.begin(), pieces.end());
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

cv::Mat captionBar(const std::string& caption, int width, int contentHeight) {
  // For example, content 1200 pixels high gives size 30. Lines are then 39 pixels apart with 21
  // pixels of padding, and text wraps within the width less 30 pixels on each side, drawn from x =
  // 30.
  const int size = std::clamp(rounded(kCaptionShare * contentHeight), kSmallestCaption, kLargestCaption);
  const CaptionFont font(size);
  const std::vector<std::string> lines = captionLines(caption, width - 2.0 * size, font);
  const int lineHeight = rounded(kLineHeight * size);
  const int padding = rounded(kBarPadding * size);
  cv::Mat bar(static_cast<int>(lines.size()) * lineHeight + 2 * padding, width, CV_8UC3, kBarColour);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line is centred in its own line-height slot, and the baseline is found from that middle
    // with the font's offset.
    const double middle = padding + (static_cast<double>(i) + 0.5) * lineHeight;
    font.drawWhite(bar, lines[i], size, middle + font.middleToBaseline());
  }
  return bar;
}

}  // namespace

cv::Mat composeClipping(const std::vector<ClipRegion>& regions, const cv::Mat& source, images::PageBox page,
                        const std::string& caption, double rotationDegrees) {
  const Pieces pieces = cutPieces(regions, rotatedPage(source, rotationDegrees), page);
  // A caption made only of spaces, tabs and line breaks gets no bar, and bar.rows is then 0.
  const bool captioned = caption.find_first_not_of(" \t\n\r") != std::string::npos;
  const cv::Mat bar = captioned ? captionBar(caption, pieces.width, pieces.height) : cv::Mat();
  cv::Mat out(pieces.height + bar.rows, pieces.width, CV_8UC3, kClipBackground);
  placePieces(pieces, out);
  if (!bar.empty()) bar.copyTo(out(cv::Rect(0, pieces.height, bar.cols, bar.rows)));
  return out;
}

}  // namespace quillmark::pdfedit
