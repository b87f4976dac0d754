/*
 * Walks one PDF page with a MuPDF device of its own to collect the glyphs and images the page
 * draws. readPageDrawing creates a WalkDevice whose callbacks turn each text item into a
 * PlacedGlyph fed to a WordAssembler, and each image into a DrawnImage. Filled text in the
 * written-text colour at zero opacity is skipped. A C++ failure inside a callback is held in the
 * Collector and rethrown only after runPage has returned and the device has been dropped; only
 * then are the words finished against the page box.
 */
#include "core/cleanup/glyph_words.hpp"
#include "core/cleanup/page_drawing.hpp"

#include "core/library/written_text_mark.hpp"
#include "core/util/error.hpp"

#include <mupdf/fitz.h>

#include <cmath>
#include <exception>

namespace quillmark::cleanup {
namespace {

// Collects what the device sees. MuPDF calls the device from C, so nothing may be thrown
// through it: the first C++ failure is kept and rethrown once the walk has returned.
struct Collector {
  PageDrawing drawing;
  WordAssembler words;
  std::exception_ptr failure;

  template <typename Work>
  void guarded(Work&& work) noexcept {
    // After the first failure all later work is skipped, so the exception that is kept is the
    // first one.
    if (failure) return;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

struct WalkDevice {
  // base must be the first member: MuPDF passes the callbacks an fz_device*, which they cast back
  // to WalkDevice.
  fz_device base;
  Collector* collector;
  // Text both filled and stroked arrives twice as one object. It is kept, so that its address
  // cannot be reused by the next text object while it is compared against.
  fz_text* lastText;
};

Collector& collectorOf(fz_device* device) { return *reinterpret_cast<WalkDevice*>(device)->collector; }

Vector2 toVector(fz_point point) { return {point.x, point.y}; }

// Only plain values live in this frame while MuPDF is called: a font error longjmps out of
// it to the walk's fz_try, past anything that would need a destructor.
void addText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm) {
  auto* walk = reinterpret_cast<WalkDevice*>(device);
  Collector& collector = *walk->collector;
  // The same text object arriving again right after itself, as filled-and-stroked text does, is
  // skipped so that its glyphs are not added twice.
  if (text == walk->lastText || collector.failure) return;
  // The reference kept for the previous object is released before this one is kept, so at most one
  // text is held at a time.
  fz_drop_text(context, walk->lastText);
  walk->lastText = fz_keep_text(context, text);
  for (const fz_text_span* span = text->head; span; span = span->next) {
    const fz_matrix trm = span->trm;
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& item = span->items[i];
      // An item with a negative glyph id has no shape and gets no advance.
      const float advance = item.gid >= 0 ? fz_advance_glyph(context, span->font, item.gid, span->wmode) : 0;
      PlacedGlyph glyph;
      glyph.origin = toVector(fz_transform_point_xy(item.x, item.y, ctm));
      // The font-space advance is scaled by the text matrix's first column and then mapped by ctm.
      // For example, an advance of 0.5 with trm.a = 10 and trm.b = 0 gives (5, 0) before ctm is
      // applied.
      glyph.advance = toVector(fz_transform_vector(fz_make_point(trm.a * advance, trm.b * advance), ctm));
      // The text matrix's second column, mapped by ctm, gives the glyph's upward direction and
      // size on the page.
      glyph.up = toVector(fz_transform_vector(fz_make_point(trm.c, trm.d), ctm));
      // An item with no Unicode mapping gets character 0.
      glyph.character = item.ucs >= 0 ? static_cast<char32_t>(item.ucs) : 0;
      glyph.hasShape = item.gid >= 0;
      collector.guarded([&] { collector.words.add(glyph); });
    }
  }
}

void addImage(fz_device* device, const fz_image* image, fz_matrix ctm) {
  Collector& collector = collectorOf(device);
  // The third value is the length of ctm's first column, the drawn size of the image's x side. The
  // fourth is true when the off-diagonal terms outweigh the diagonal ones. For example, a=600,
  // d=800, b=c=0 gives 600 and false.
  const DrawnImage drawn{image->w, image->h, std::hypot(ctm.a, ctm.b),
                         std::abs(ctm.b) + std::abs(ctm.c) > std::abs(ctm.a) + std::abs(ctm.d)};
  collector.guarded([&] { collector.drawing.images.push_back(drawn); });
}

// Text a write-back drew, filled at opacity 0 in the written-text colour: not the page's OCR.
bool isWrittenBack(fz_context* context, fz_colorspace* colorspace, const float* color, float alpha) {
  constexpr int kChannels = 3;
  constexpr float kChannelMax = 255;
  constexpr float kChannelTolerance = 0.5F;
  // Only a three-channel colour at exactly zero alpha can match; text at any other opacity is page
  // content.
  if (alpha != 0 || !colorspace || !color || fz_colorspace_n(context, colorspace) != kChannels) return false;
  for (int i = 0; i < kChannels; ++i) {
    // Channel i is taken from bits 8*(2-i) of kWrittenTextColor, so channel 0 comes from the
    // highest byte.
    const int channel = (library::kWrittenTextColor >> (8 * (kChannels - 1 - i))) & 0xFF;
    // The 0–1 channel value is scaled to 0–255 and must lie within half a step of the stored byte.
    if (std::fabs(color[i] * kChannelMax - static_cast<float>(channel)) > kChannelTolerance) return false;
  }
  return true;
}

void fillText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm,
              fz_colorspace* colorspace, const float* color, float alpha, fz_color_params) {
  if (isWrittenBack(context, colorspace, color, alpha)) return;
  addText(context, device, text, ctm);
}
// Only filled text is checked against the written-text colour; stroked, clipping and ignored text
// always counts.
void strokeText(fz_context* context, fz_device* device, const fz_text* text, const fz_stroke_state*,
                fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  addText(context, device, text, ctm);
}
void clipText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm, fz_rect) {
  addText(context, device, text, ctm);
}
void clipStrokeText(fz_context* context, fz_device* device, const fz_text* text,
                    const fz_stroke_state*, fz_matrix ctm, fz_rect) {
  addText(context, device, text, ctm);
}
// Text that MuPDF reports as ignored, such as an invisible text layer, is collected as well.
void ignoreText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm) {
  addText(context, device, text, ctm);
}
// Plain images and image masks are recorded alike.
void fillImage(fz_context*, fz_device* device, fz_image* image, fz_matrix ctm, float, fz_color_params) {
  addImage(device, image, ctm);
}
void fillImageMask(fz_context*, fz_device* device, fz_image* image, fz_matrix ctm, fz_colorspace*,
                   const float*, float, fz_color_params) {
  addImage(device, image, ctm);
}

// This runs when the device is dropped, and it releases the text reference that addText kept.
void dropWalkDevice(fz_context* context, fz_device* device) {
  auto* walk = reinterpret_cast<WalkDevice*>(device);
  fz_drop_text(context, walk->lastText);
  walk->lastText = nullptr;
}

fz_device* newWalkDevice(fz_context* ctx, Collector& collector) {
  WalkDevice* device = nullptr;
  // fz_var keeps device's value valid after the longjmp into fz_catch.
  fz_var(device);
  fz_try(ctx) {
    device = fz_new_derived_device(ctx, WalkDevice);
  }
  fz_catch(ctx) {
    // An allocation error becomes null here, and Device then turns it into an exception, so no
    // MuPDF error escapes this function.
    device = nullptr;
  }
  if (!device) return nullptr;
  device->collector = &collector;
  device->lastText = nullptr;
  device->base.drop_device = dropWalkDevice;
  device->base.fill_text = fillText;
  device->base.stroke_text = strokeText;
  device->base.clip_text = clipText;
  device->base.clip_stroke_text = clipStrokeText;
  device->base.ignore_text = ignoreText;
  device->base.fill_image = fillImage;
  device->base.fill_image_mask = fillImageMask;
  return &device->base;
}

// Owns the device and drops it with the document's context.
class Device {
public:
  Device(fz_context* context, Collector& collector)
      : context_(context), device_(newWalkDevice(context, collector)) {
    if (!device_) throw util::Error(util::ErrorKind::Internal, "Could not read the page's drawing");
  }
  // The device is dropped with the same context that created it.
  ~Device() { fz_drop_device(context_, device_); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  fz_device* get() const { return device_; }

private:
  fz_context* context_;
  fz_device* device_;
};

}  // namespace

PageDrawing readPageDrawing(images::PdfDocument& document, int pageNumber, std::stop_token stop) {
  Collector collector;
  {
    const Device device(document.mupdfContext(), collector);
    collector.drawing.page = document.runPage(pageNumber, device.get(), stop);
  }
  // A callback's exception is rethrown only now, when no MuPDF frame is left on the stack.
  if (collector.failure) std::rethrow_exception(collector.failure);
  // Words are finished only after runPage has returned, because finishing needs the page box that
  // runPage gives.
  collector.drawing.words = collector.words.finish(collector.drawing.page);
  return std::move(collector.drawing);
}

}  // namespace quillmark::cleanup
