#pragma once
// An open PDF: page count, page sizes at a resolution, and pages rendered onto white as JPEG.
// Opening reads the file lazily through MuPDF, and each render holds one page's pixels only
// until they are encoded, so memory stays flat whatever the page count.

#include <opencv2/core.hpp>

#include "core/util/error.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

struct fz_context;
struct fz_device;

namespace quillmark::images {

struct StructuredText;  // structured_text.hpp

constexpr int kDefaultDpi = 300;
constexpr double kPageJpegQuality = 0.95;
// A page whose raster at the asked resolution would exceed this many pixels (a poster, a
// mis-sized scan) is rendered at the largest scale within it instead of exhausting memory.
constexpr double kPagePixelBudget = 100'000'000;
// The longest side a JPEG can hold; a longer page is drawn smaller so that it still encodes.
constexpr int kMaxPageSide = 65'500;

struct PageSize {
  int width = 0;
  int height = 0;
  bool operator==(const PageSize&) const = default;
};

struct RenderedPage {
  int pageNumber = 0;
  std::string imageData;  // base64 JPEG, no data-URL prefix
  int width = 0;
  int height = 0;
};

// A page's size in points as displayed (its rotation applied).
struct PageBox {
  double width = 0;
  double height = 0;
};

// A rectangle of a page as fractions 0..1 of its displayed width and height.
struct PageArea {
  double x0 = 0;
  double y0 = 0;
  double x1 = 1;
  double y1 = 1;
};

struct PageJpeg {
  std::string jpeg;  // JPEG bytes
  PageSize size;
};

// Why a PDF could not be opened, for readers that word it their own way.
enum class PdfOpenFailure { Unreadable, Locked, NoPages };

class PdfOpenError : public util::Error {
public:
  PdfOpenError(PdfOpenFailure failure, const std::string& message, std::string detail)
      : util::Error(util::ErrorKind::Format, message), failure_(failure), detail_(std::move(detail)) {}
  PdfOpenFailure failure() const noexcept { return failure_; }
  // MuPDF's own words for an unreadable file; empty otherwise.
  const std::string& detail() const noexcept { return detail_; }

private:
  PdfOpenFailure failure_;
  std::string detail_;
};

class PdfDocument {
public:
  // Throws PdfOpenError naming the file when it is not a readable PDF, is encrypted, or has no
  // pages; CancelledError when `stop` has fired.
  static PdfDocument open(const std::filesystem::path& path, std::stop_token stop = {});

  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  int pageCount() const;

  // Pixels of the page at `dpi`, each side rounded down, within the pixel budget: exactly the
  // size renderPage produces. Throws util::Error (Invalid) "{file name} has no page {n}".
  PageSize pageSize(int pageNumber, int dpi = kDefaultDpi) const;

  // 8-bit BGR pixels of the page on white. A fired `stop` aborts the render itself.
  cv::Mat renderPixels(int pageNumber, int dpi = kDefaultDpi, std::stop_token stop = {});

  // The page stretched onto exactly `size` pixels: the resolution an upload needs, without
  // rendering it larger and resampling. The pixels live in this document's drawing buffer,
  // reused by its next render, so encode them before then. Throws util::Error (Invalid) for an
  // empty size.
  cv::Mat renderPixelsAtSize(int pageNumber, PageSize size, std::stop_token stop = {});

  // The page as JPEG at quality 0.95: bytes, or the base64 record pages travel as.
  PageJpeg renderJpeg(int pageNumber, int dpi = kDefaultDpi, std::stop_token stop = {});
  RenderedPage renderPage(int pageNumber, int dpi = kDefaultDpi, std::stop_token stop = {});

  // New 8-bit BGR pixels on white of `area` of the page drawn at `scale` pixels per point,
  // each side rounded and at least 1 pixel. Throws util::Error (Invalid) for an empty area.
  cv::Mat renderArea(int pageNumber, const PageArea& area, double scale, std::stop_token stop = {});

  // Runs `device` over the page's drawing operations in displayed points (origin top left,
  // the page's rotation applied) and returns the page's displayed size. `device` must have
  // been made with mupdfContext(). A fired `stop` aborts the run; a failure inside MuPDF
  // throws util::Error (Format).
  PageBox runPage(int pageNumber, fz_device* device, std::stop_token stop = {});

  // The page's text as MuPDF's structured text holds it, in drawing order, handed to `read`
  // while it lives: coordinates in displayed points from the top left (the page is the returned
  // size), ligatures as their letters, spaces at gaps between words, hyphens as drawn. The page
  // is loaded once. A fired `stop` aborts the run; a page MuPDF cannot read throws
  // util::Error (Format).
  PageBox readText(int pageNumber, const std::function<void(const StructuredText&)>& read, std::stop_token stop = {});

  // Borrowed: the context this document is used with, for devices handed to runPage. Valid
  // while the document lives, on the thread using it.
  fz_context* mupdfContext() const;

  const std::string& fileName() const;

private:
  struct State;
  explicit PdfDocument(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

int getPdfPageCount(const std::filesystem::path& path);
std::vector<PageSize> getPdfPageSizes(const std::filesystem::path& path, int dpi = kDefaultDpi);

}  // namespace quillmark::images
