#include "core/images/pdf_document.hpp"

#include "core/images/image_codec.hpp"
#include "core/images/pdf_context.hpp"
#include "core/images/pdf_open.hpp"
#include "core/images/pdf_upscaled_images.hpp"
#include "core/images/rounding.hpp"
#include "core/images/structured_text.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <optional>

namespace quillmark::images {
namespace {

using platform::PixelOrder;

constexpr double kPointsPerInch = 72;
// Page sides like 612 pt x 300 / 72 must floor to 2550, not 2549 after rounding noise.
constexpr double kFloorTolerance = 1e-6;
constexpr double kBudgetShrink = 0.999;
constexpr size_t kKeptBufferBytes = 64 * 1024 * 1024;

[[noreturn]] void formatError(const std::string& message) {
  throw util::Error(util::ErrorKind::Format, message);
}

void throwIfStopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw util::CancelledError();
}

struct Raster {
  fz_matrix transform;
  PageSize size;
};

PageSize rasterSize(const fz_rect& bounds, double scale) {
  const auto side = [&](float points) {
    return std::max(1, static_cast<int>(std::floor(points * scale + kFloorTolerance)));
  };
  return {side(bounds.x1 - bounds.x0), side(bounds.y1 - bounds.y0)};
}

bool withinLimits(PageSize size) {
  return static_cast<double>(size.width) * size.height <= kPagePixelBudget &&
         std::max(size.width, size.height) <= kMaxPageSide;
}

// The page at `dpi`, or at the largest scale whose raster fits the pixel budget and the
// longest side a JPEG can hold (a sliver a few points wide and metres long).
Raster rasterFor(const fz_rect& bounds, int dpi) {
  double scale = dpi / kPointsPerInch;
  PageSize size = rasterSize(bounds, scale);
  const double pixels = static_cast<double>(size.width) * size.height;
  if (pixels > kPagePixelBudget) scale *= std::sqrt(kPagePixelBudget / pixels);
  const double longestPoints = std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
  scale = std::min(scale, kMaxPageSide / longestPoints);
  for (size = rasterSize(bounds, scale); !withinLimits(size); size = rasterSize(bounds, scale)) {
    scale *= kBudgetShrink;
  }
  const fz_matrix transform = fz_concat(fz_translate(-bounds.x0, -bounds.y0),
                                        fz_scale(static_cast<float>(scale),
                                                 static_cast<float>(scale)));
  return {transform, size};
}

// The page stretched onto exactly `size` pixels.
Raster rasterOfSize(const fz_rect& bounds, PageSize size) {
  const float scaleX = static_cast<float>(size.width) / (bounds.x1 - bounds.x0);
  const float scaleY = static_cast<float>(size.height) / (bounds.y1 - bounds.y0);
  return {fz_concat(fz_translate(-bounds.x0, -bounds.y0), fz_scale(scaleX, scaleY)), size};
}

// `area` of the page at `scale`: the page moved so that the area's corner is the origin.
Raster rasterOfArea(const fz_rect& bounds, const PageArea& area, double scale) {
  const double width = bounds.x1 - bounds.x0;
  const double height = bounds.y1 - bounds.y0;
  const auto side = [&](double fraction, double points) {
    return std::max(1, roundHalfUpToInt(fraction * points * scale));
  };
  const PageSize size{side(area.x1 - area.x0, width), side(area.y1 - area.y0, height)};
  const fz_matrix pageToPixels = fz_concat(fz_translate(-bounds.x0, -bounds.y0),
                                           fz_scale(static_cast<float>(scale), static_cast<float>(scale)));
  const fz_matrix transform = fz_concat(
      pageToPixels, fz_translate(static_cast<float>(-area.x0 * width * scale),
                                 static_cast<float>(-area.y0 * height * scale)));
  return {transform, size};
}

// Owns one rendered pixmap and drops it with the context it was made in.
class Pixmap {
public:
  Pixmap(fz_context* context, fz_pixmap* pixmap) : context_(context), pixmap_(pixmap) {}
  ~Pixmap() { fz_drop_pixmap(context_, pixmap_); }
  Pixmap(const Pixmap&) = delete;
  Pixmap& operator=(const Pixmap&) = delete;

  // Borrowed view of the samples (BGR or RGB, as drawn); valid while this object lives.
  cv::Mat view() const {
    return cv::Mat(fz_pixmap_height(context_, pixmap_), fz_pixmap_width(context_, pixmap_),
                   CV_8UC3, fz_pixmap_samples(context_, pixmap_),
                   static_cast<size_t>(fz_pixmap_stride(context_, pixmap_)));
  }

private:
  fz_context* context_;
  fz_pixmap* pixmap_;
};

std::optional<fz_rect> boundPage(fz_context* context, fz_document* document, int index,
                                 std::string& error) {
  fz_page* page = nullptr;
  fz_rect bounds = fz_empty_rect;
  bool failed = false;
  fz_var(page);
  fz_try(context) {
    page = fz_load_page(context, document, index);
    bounds = fz_bound_page(context, page);
  }
  fz_always(context) {
    fz_drop_page(context, page);
  }
  fz_catch(context) {
    failed = true;
    error = fz_caught_message(context);
  }
  if (failed) return std::nullopt;
  return bounds;
}

// The page drawn onto a white pixmap of exactly `raster.size` in `order`.
fz_pixmap* drawPage(fz_context* context, fz_document* document, int index, const Raster& raster, PixelOrder order,
                    unsigned char* samples, fz_cookie* cookie, UpscaledImageDrawing& images, std::string& error) {
  fz_page* page = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_device* device = nullptr;
  fz_var(page);
  fz_var(pixmap);
  fz_var(device);
  fz_try(context) {
    page = fz_load_page(context, document, index);
    fz_colorspace* space = order == PixelOrder::Rgb ? fz_device_rgb(context) : fz_device_bgr(context);
    pixmap = fz_new_pixmap_with_bbox_and_data(
        context, space, fz_make_irect(0, 0, raster.size.width, raster.size.height), nullptr, 0, samples);
    fz_clear_pixmap_with_value(context, pixmap, 255);
    device = fz_new_draw_device(context, fz_identity, pixmap);
    images.attach(device, pixmap, fz_identity);
    fz_run_page(context, page, device, raster.transform, cookie);
    fz_close_device(context, device);
  }
  fz_always(context) {
    images.detach();
    fz_drop_device(context, device);
    fz_drop_page(context, page);
  }
  fz_catch(context) {
    fz_drop_pixmap(context, pixmap);
    pixmap = nullptr;
    error = fz_caught_message(context);
  }
  return pixmap;
}

// The page's content (annotations left out) run through `device`, which is closed after.
bool runContents(fz_context* context, fz_document* document, int index, fz_device* device,
                 fz_matrix transform, fz_cookie* cookie, std::string& error) {
  fz_page* page = nullptr;
  bool failed = false;
  fz_var(page);
  fz_try(context) {
    page = fz_load_page(context, document, index);
    fz_run_page_contents(context, page, device, transform, cookie);
    fz_close_device(context, device);
  }
  fz_always(context) {
    fz_drop_page(context, page);
  }
  fz_catch(context) {
    failed = true;
    error = fz_caught_message(context);
  }
  return !failed;
}

// The page's content read into a new structured-text page in displayed points from the top
// left; null with `error` set when the page fails. `bounds` is the page's, as displayed.
fz_stext_page* readTextContents(fz_context* context, fz_document* document, int index, fz_cookie* cookie,
                                fz_rect& bounds, std::string& error) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* device = nullptr;
  fz_var(page);
  fz_var(text);
  fz_var(device);
  fz_try(context) {
    page = fz_load_page(context, document, index);
    bounds = fz_bound_page(context, page);
    text = fz_new_stext_page(context, fz_make_rect(0, 0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0));
    // No flag: ligatures expand to letters, whitespace is normalised, spaces are inserted at
    // gaps between words, and hyphens stay as drawn.
    fz_stext_options options{};
    device = fz_new_stext_device(context, text, &options);
    fz_run_page_contents(context, page, device, fz_translate(-bounds.x0, -bounds.y0), cookie);
    fz_close_device(context, device);
  }
  fz_always(context) {
    fz_drop_device(context, device);
    fz_drop_page(context, page);
  }
  fz_catch(context) {
    fz_drop_stext_page(context, text);
    text = nullptr;
    error = fz_caught_message(context);
  }
  return text;
}

}  // namespace

struct PdfDocument::State {
  PdfContext context;
  fz_document* document = nullptr;
  std::string fileName;
  int pages = 0;
  // Page pixels are drawn into this buffer, reused from page to page: a fresh 25 MB block per
  // page would cost the kernel's page faults and zeroing every time.
  std::vector<unsigned char> samples;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { fz_drop_document(context.get(), document); }

  int checkedIndex(int pageNumber) const {
    if (pageNumber < 1 || pageNumber > pages) {
      throw util::Error(util::ErrorKind::Invalid,
                        fileName + " has no page " + std::to_string(pageNumber));
    }
    return pageNumber - 1;
  }

  fz_rect bounds(int pageNumber) const {
    std::string error;
    const auto bounds = boundPage(context.get(), document, checkedIndex(pageNumber), error);
    if (!bounds) formatError(fileName + ": page " + std::to_string(pageNumber) +
                             " could not be read (" + error + ")");
    return *bounds;
  }

  Raster raster(int pageNumber, int dpi) const { return rasterFor(bounds(pageNumber), dpi); }

  cv::Mat drawPixels(int pageNumber, const Raster& pageRaster, std::stop_token stop) {
    cv::Mat pixels(pageRaster.size.height, pageRaster.size.width, CV_8UC3);
    draw(pageNumber, pageRaster, PixelOrder::Bgr, pixels.data, stop);
    return pixels;
  }

  // A poster-sized page's buffer is not kept for the pages after it.
  void releaseLargeBuffer() {
    if (samples.size() > kKeptBufferBytes) std::vector<unsigned char>().swap(samples);
  }

  // Draws into `target`, which must hold the raster's width x height x 3 bytes.
  std::unique_ptr<Pixmap> draw(int pageNumber, const Raster& pageRaster, PixelOrder order, unsigned char* target,
                               std::stop_token stop) {
    throwIfStopped(stop);
    fz_cookie cookie{};
    // MuPDF polls the cookie while it draws, so a cancel stops the render itself.
    const std::stop_callback abortRender(stop, [&cookie] { cookie.abort = 1; });
    std::string error;
    UpscaledImageDrawing images;
    fz_pixmap* drawn =
        drawPage(context.get(), document, pageNumber - 1, pageRaster, order, target, &cookie, images, error);
    if (!drawn) {
      throwIfStopped(stop);
      formatError(fileName + ": page " + std::to_string(pageNumber) + " could not be rendered (" +
                  error + ")");
    }
    auto pixmap = std::make_unique<Pixmap>(context.get(), drawn);
    throwIfStopped(stop);
    return pixmap;
  }

  // Into the reused buffer: for pixels that are encoded and dropped at once.
  std::unique_ptr<Pixmap> drawReused(int pageNumber, const Raster& pageRaster, std::stop_token stop,
                                     PixelOrder order = PixelOrder::Bgr) {
    samples.resize(static_cast<size_t>(pageRaster.size.width) * pageRaster.size.height * 3);
    return draw(pageNumber, pageRaster, order, samples.data(), stop);
  }
};

PdfDocument PdfDocument::open(const std::filesystem::path& path, std::stop_token stop) {
  throwIfStopped(stop);
  platform::requireRegularFile(path);
  auto state = std::make_unique<State>();
  state->fileName = path.filename().string();
  std::string error;
  const std::string& name = state->fileName;
  state->document = openPdf(state->context.get(), path.string(), error);
  if (!state->document) {
    throw PdfOpenError(PdfOpenFailure::Unreadable, name + " could not be opened as a PDF (" + error + ")", error);
  }
  const Opened opened = unlockAndCount(state->context.get(), state->document, error);
  if (opened.locked) {
    throw PdfOpenError(PdfOpenFailure::Locked, name + " is password-protected and cannot be read", "");
  }
  if (opened.pages < 0) throw PdfOpenError(PdfOpenFailure::Unreadable, name + " could not be read (" + error + ")", error);
  if (opened.pages == 0) throw PdfOpenError(PdfOpenFailure::NoPages, name + " has no pages", "");
  state->pages = opened.pages;
  throwIfStopped(stop);
  return PdfDocument(std::move(state));
}

PdfDocument::PdfDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return state_->pages; }

const std::string& PdfDocument::fileName() const { return state_->fileName; }

PageSize PdfDocument::pageSize(int pageNumber, int dpi) const {
  return state_->raster(pageNumber, dpi).size;
}

// Drawn straight into the pixels handed out, rather than into the shared buffer and copied.
cv::Mat PdfDocument::renderPixels(int pageNumber, int dpi, std::stop_token stop) {
  throwIfStopped(stop);
  return state_->drawPixels(pageNumber, state_->raster(pageNumber, dpi), stop);
}

cv::Mat PdfDocument::renderPixelsAtSize(int pageNumber, PageSize size, std::stop_token stop) {
  throwIfStopped(stop);
  if (size.width < 1 || size.height < 1) {
    throw util::Error(util::ErrorKind::Invalid, "A page cannot be rendered at " + std::to_string(size.width) + " x " +
                                                    std::to_string(size.height) + " pixels");
  }
  // The pixmap object goes at once; its samples stay in the document's buffer.
  return state_->drawReused(pageNumber, rasterOfSize(state_->bounds(pageNumber), size), stop)->view();
}

cv::Mat PdfDocument::renderArea(int pageNumber, const PageArea& area, double scale, std::stop_token stop) {
  throwIfStopped(stop);
  if (!(area.x1 > area.x0 && area.y1 > area.y0 && scale > 0)) {
    throw util::Error(util::ErrorKind::Invalid, "An empty part of a page cannot be rendered");
  }
  return state_->drawPixels(pageNumber, rasterOfArea(state_->bounds(pageNumber), area, scale), stop);
}

PageBox PdfDocument::runPage(int pageNumber, fz_device* device, std::stop_token stop) {
  throwIfStopped(stop);
  const fz_rect bounds = state_->bounds(pageNumber);
  fz_cookie cookie{};
  const std::stop_callback abortRun(stop, [&cookie] { cookie.abort = 1; });
  std::string error;
  if (!runContents(state_->context.get(), state_->document, pageNumber - 1, device,
                   fz_translate(-bounds.x0, -bounds.y0), &cookie, error)) {
    throwIfStopped(stop);
    formatError(state_->fileName + ": page " + std::to_string(pageNumber) + " could not be read (" +
                error + ")");
  }
  throwIfStopped(stop);
  return {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

PageBox PdfDocument::readText(int pageNumber, const std::function<void(const StructuredText&)>& read,
                              std::stop_token stop) {
  throwIfStopped(stop);
  const int index = state_->checkedIndex(pageNumber);
  fz_context* context = state_->context.get();
  fz_cookie cookie{};
  const std::stop_callback abortRun(stop, [&cookie] { cookie.abort = 1; });
  fz_rect bounds = fz_empty_rect;
  std::string error;
  const std::unique_ptr<fz_stext_page, std::function<void(fz_stext_page*)>> text(
      readTextContents(context, state_->document, index, &cookie, bounds, error),
      [context](fz_stext_page* page) { fz_drop_stext_page(context, page); });
  throwIfStopped(stop);
  if (!text) formatError(state_->fileName + ": page " + std::to_string(pageNumber) + " could not be read (" + error + ")");
  read(StructuredText{*text});
  return {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

fz_context* PdfDocument::mupdfContext() const { return state_->context.get(); }

PageJpeg PdfDocument::renderJpeg(int pageNumber, int dpi, std::stop_token stop) {
  // Encoded straight from MuPDF's samples: the page's pixels exist once and are released as
  // soon as the JPEG is made. Drawn as RGB, the order an RGB scan is decoded in, so MuPDF
  // need not make a reordered copy of the scan first; the JPEG is the same.
  PageJpeg page;
  {
    throwIfStopped(stop);
    const auto pixmap = state_->drawReused(pageNumber, state_->raster(pageNumber, dpi), stop, PixelOrder::Rgb);
    const cv::Mat pixels = pixmap->view();
    page = {encodeJpeg(pixels, kPageJpegQuality, PixelOrder::Rgb), {pixels.cols, pixels.rows}};
  }
  state_->releaseLargeBuffer();
  return page;
}

RenderedPage PdfDocument::renderPage(int pageNumber, int dpi, std::stop_token stop) {
  const PageJpeg page = renderJpeg(pageNumber, dpi, stop);
  return {pageNumber, util::base64Encode(page.jpeg), page.size.width, page.size.height};
}

int getPdfPageCount(const std::filesystem::path& path) {
  return PdfDocument::open(path).pageCount();
}

std::vector<PageSize> getPdfPageSizes(const std::filesystem::path& path, int dpi) {
  const PdfDocument document = PdfDocument::open(path);
  std::vector<PageSize> sizes;
  sizes.reserve(document.pageCount());
  for (int page = 1; page <= document.pageCount(); ++page) {
    sizes.push_back(document.pageSize(page, dpi));
  }
  return sizes;
}

}  // namespace quillmark::images
