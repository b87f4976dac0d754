#include "core/images/pdf_upscaled_images.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillmark::images {
namespace {

// MuPDF's fixed point for image drawing: source positions in 1/16384 of a pixel.
constexpr int kPrecision = 14;
constexpr int kOne = 1 << kPrecision;
constexpr int kHalf = 1 << (kPrecision - 1);
constexpr int kFraction = kOne - 1;
constexpr int kLimit = 1 << (31 - kPrecision);

using FillImage = decltype(fz_device::fill_image);
using SetDefaultColorspaces = decltype(fz_device::set_default_colorspaces);

thread_local UpscaledImageDrawing::Target* activeTarget = nullptr;
// The draw device's own functions, the same for every draw device: what a device whose hook
// was detached early falls back to.
std::atomic<FillImage> drawDeviceFillImage{nullptr};
std::atomic<SetDefaultColorspaces> drawDeviceSetDefaultColorspaces{nullptr};

// The hook's state when `device` is the one it serves on this thread.
UpscaledImageDrawing::Target* targetOf(fz_device* device) {
  UpscaledImageDrawing::Target* target = activeTarget;
  return target != nullptr && target->device == device ? target : nullptr;
}

int interpolate(int a, int b, int t) { return a + (((b - a) * t) >> kPrecision); }

// Where the source pixels of one output column or row come from: the two neighbours (clamped
// to the image) and the weight of the second, or nothing when it lies outside the image.
struct Sample {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// Positions start half a pixel back and step by `step`, as MuPDF walks them; the test of what
// lies inside and the clamping are MuPDF's.
std::vector<Sample> samples(int start, int step, int count, int sourceSide, int& firstInside, int& endInside) {
  const int limit = (sourceSide << kPrecision) + kHalf;
  std::vector<Sample> result(static_cast<size_t>(count));
  firstInside = count;
  endInside = 0;
  for (int i = 0; i < count; ++i) {
    const int position = start + i * step;
    if (position + kHalf < 0 || position + kOne >= limit) continue;
    const int whole = position >> kPrecision;
    result[static_cast<size_t>(i)] = {std::clamp(whole, 0, sourceSide - 1), std::clamp(whole + 1, 0, sourceSide - 1),
                                      position & kFraction};
    firstInside = std::min(firstInside, i);
    endInside = i + 1;
  }
  return result;
}

// The image's pixels and the area of the destination they are drawn onto, with the fixed-point
// start and step MuPDF derives from the image's matrix.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int u = 0;
  int v = 0;
  int stepU = 0;
  int stepV = 0;
};

// The placement MuPDF's image painter computes for an upright image it interpolates; false
// when it would not interpolate (no enlargement, or more than twice without the image asking
// for it) or the matrix is not upright, left to MuPDF then.
bool placeInterpolated(const fz_pixmap& image, fz_matrix ctm, fz_irect scissor, Placement& placement) {
  ctm = fz_gridfit_matrix(0, ctm);
  if (ctm.b != 0 || ctm.c != 0 || ctm.a <= 0 || ctm.d <= 0) return false;
  const float across = std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b);
  const float down = std::sqrt(ctm.c * ctm.c + ctm.d * ctm.d);
  bool interpolated = across > static_cast<float>(image.w) || down > static_cast<float>(image.h);
  if (!(image.flags & FZ_PIXMAP_FLAG_INTERPOLATE) &&
      (across > static_cast<float>(image.w * 2) || down > static_cast<float>(image.h * 2))) {
    interpolated = false;
  }
  if (!interpolated || image.w >= kLimit || image.h >= kLimit) return false;
  const fz_irect box = fz_intersect_irect(fz_irect_from_rect(fz_transform_rect(fz_unit_rect, ctm)), scissor);
  placement.x = box.x0;
  placement.y = box.y0;
  placement.width = std::max(0, box.x1 - box.x0);
  placement.height = std::max(0, box.y1 - box.y0);
  fz_matrix inverse = fz_invert_matrix(fz_pre_scale(ctm, 1.0f / static_cast<float>(image.w), 1.0f / static_cast<float>(image.h)));
  inverse.a *= kOne;
  inverse.b *= kOne;
  inverse.c *= kOne;
  inverse.d *= kOne;
  inverse.e *= kOne;
  inverse.f *= kOne;
  if (static_cast<int>(inverse.b) != 0 || static_cast<int>(inverse.c) != 0) return false;
  placement.stepU = static_cast<int>(inverse.a);
  placement.stepV = static_cast<int>(inverse.d);
  const auto x = static_cast<float>(placement.x);
  const auto y = static_cast<float>(placement.y);
  // Kept in float throughout, in MuPDF's order of operations, so the start is the same integer.
  placement.u = static_cast<int>((inverse.a * x) + (inverse.c * y) + inverse.e + ((inverse.a + inverse.c) * .5f)) - kHalf;
  placement.v = static_cast<int>((inverse.b * x) + (inverse.d * y) + inverse.f + ((inverse.b + inverse.d) * .5f)) - kHalf;
  return true;
}

// One source row interpolated across at every output column.
void interpolateRow(const unsigned char* row, int channels, const std::vector<Sample>& columns, int first, int end,
                    std::vector<int>& across) {
  for (int column = first; column < end; ++column) {
    const Sample& sample = columns[static_cast<size_t>(column)];
    const unsigned char* left = row + static_cast<ptrdiff_t>(sample.first) * channels;
    const unsigned char* right = row + static_cast<ptrdiff_t>(sample.second) * channels;
    for (int k = 0; k < channels; ++k) {
      across[static_cast<size_t>(column * channels + k)] = interpolate(left[k], right[k], sample.weight);
    }
  }
}

// The interpolated rows, each made once and kept while output rows still need it.
class RowCache {
public:
  RowCache(const fz_pixmap& image, const std::vector<Sample>& columns, int first, int end)
      : image_(image), columns_(columns), first_(first), end_(end) {
    for (auto& row : rows_) row.resize(columns.size() * image.n);
  }

  const std::vector<int>& row(int sourceRow, int keep) {
    for (int slot = 0; slot < 2; ++slot) {
      if (ids_[slot] == sourceRow) return rows_[slot];
    }
    const int slot = ids_[0] == keep ? 1 : 0;
    interpolateRow(image_.samples + static_cast<ptrdiff_t>(sourceRow) * image_.stride, image_.n, columns_, first_, end_,
                   rows_[slot]);
    ids_[slot] = sourceRow;
    return rows_[slot];
  }

private:
  const fz_pixmap& image_;
  const std::vector<Sample>& columns_;
  int first_;
  int end_;
  std::vector<int> rows_[2];
  int ids_[2] = {-1, -1};
};

// One output row from the two interpolated source rows around it, `count` values from
// `first`: interpolated down into a plain run first, which the compiler vectorises, then laid
// out in the destination's channels.
void paintRow(const int* top, const int* bottom, int weight, int count, std::vector<int>& run) {
  for (int i = 0; i < count; ++i) run[static_cast<size_t>(i)] = interpolate(top[i], bottom[i], weight);
}

// Opaque pixels replace what lies beneath, as MuPDF's painter does for an image without alpha.
// A grey image is painted into all three channels; an RGB one into BGR with its order `turned`.
void paint(const fz_pixmap& image, const Placement& placement, fz_pixmap& dest, bool turned) {
  int firstColumn = 0;
  int endColumn = 0;
  int firstRow = 0;
  int endRow = 0;
  const std::vector<Sample> columns = samples(placement.u, placement.stepU, placement.width, image.w, firstColumn, endColumn);
  const std::vector<Sample> rows = samples(placement.v, placement.stepV, placement.height, image.h, firstRow, endRow);
  if (firstColumn >= endColumn) return;
  const int channels = image.n;
  const int pixels = endColumn - firstColumn;
  std::vector<int> run(static_cast<size_t>(pixels) * channels);
  RowCache cache(image, columns, firstColumn, endColumn);
  for (int row = firstRow; row < endRow; ++row) {
    const Sample& sample = rows[static_cast<size_t>(row)];
    const std::vector<int>& top = cache.row(sample.first, sample.second);
    const std::vector<int>& bottom = cache.row(sample.second, sample.first);
    const size_t start = static_cast<size_t>(firstColumn) * channels;
    paintRow(&top[start], &bottom[start], sample.weight, pixels * channels, run);
    unsigned char* out = dest.samples + static_cast<ptrdiff_t>(placement.y + row - dest.y) * dest.stride +
                         static_cast<ptrdiff_t>(placement.x + firstColumn - dest.x) * dest.n;
    if (channels == 1) {
      for (int i = 0; i < pixels; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = static_cast<unsigned char>(run[i]);
    } else if (turned) {
      for (int i = 0; i < pixels; ++i) {
        out[3 * i] = static_cast<unsigned char>(run[3 * i + 2]);
        out[3 * i + 1] = static_cast<unsigned char>(run[3 * i + 1]);
        out[3 * i + 2] = static_cast<unsigned char>(run[3 * i]);
      }
    } else {
      for (int i = 0; i < 3 * pixels; ++i) out[i] = static_cast<unsigned char>(run[i]);
    }
  }
}

// What MuPDF's draw device decides before it decodes: whether this drawing is one this file
// draws the same way.
bool drawnHere(fz_context* context, const UpscaledImageDrawing::Target& target, const fz_image& image, fz_matrix ctm,
               float alpha) {
  const fz_device& device = *target.device;
  const fz_pixmap& dest = *target.dest;
  const bool plainDevice = device.container_len == 0 && !(device.hints & FZ_DONT_INTERPOLATE_IMAGES) &&
                           !(device.flags & FZ_DEVFLAG_GRIDFIT_AS_TILED) && target.deviceColours;
  const bool plainDest = dest.seps == nullptr && dest.alpha == 0 && dest.n == 3 &&
                         (dest.colorspace == fz_device_rgb(context) || dest.colorspace == fz_device_bgr(context));
  const bool plainImage = !image.imagemask && image.mask == nullptr && !image.use_colorkey && image.w > 0 &&
                          image.h > 0 &&
                          (image.colorspace == fz_device_rgb(context) || image.colorspace == fz_device_gray(context));
  const bool enlarged = ctm.b == 0 && ctm.c == 0 && (ctm.a > static_cast<float>(image.w) || ctm.d > static_cast<float>(image.h));
  return alpha == 1.0f && plainDevice && plainDest && plainImage && enlarged;
}

// The part of the image the draw device decodes for `clip`, as it computes it.
fz_irect sourceArea(const fz_image& image, fz_matrix ctm, fz_irect clip) {
  fz_matrix inverse;
  const fz_irect whole{0, 0, image.w, image.h};
  if (fz_try_invert_matrix(&inverse, ctm)) return whole;
  inverse = fz_post_scale(inverse, static_cast<float>(image.w), static_cast<float>(image.h));
  const float expansion = fz_matrix_max_expansion(inverse);
  const fz_rect area = fz_expand_rect(fz_transform_rect(fz_rect_from_irect(clip), inverse), std::max(expansion, 1.0f) * 4);
  return fz_intersect_irect(fz_irect_from_rect(area), whole);
}

// The decoded pixels (kept in MuPDF's store as its own drawing keeps them) and the size the
// drawing wants them at, or null when decoding fails: MuPDF's own drawing then meets the same
// failure and reports it.
fz_pixmap* decode(fz_context* context, fz_image* image, const fz_irect& area, fz_matrix& ctm, int& width, int& height) {
  fz_pixmap* pixmap = nullptr;
  fz_var(pixmap);
  fz_try(context) {
    pixmap = fz_get_pixmap_from_image(context, image, &area, &ctm, &width, &height);
  }
  fz_catch(context) {
    pixmap = nullptr;
  }
  return pixmap;
}

// Paints `pixmap` when it is one this file draws; no exception leaves, since MuPDF's C frames
// lie above.
bool paintDecoded(fz_context* context, const UpscaledImageDrawing::Target& target, const fz_pixmap& pixmap, fz_matrix ctm) {
  try {
    const bool sameSpace = pixmap.colorspace == fz_device_rgb(context) || pixmap.colorspace == fz_device_gray(context);
    if (pixmap.alpha != 0 || !sameSpace || (pixmap.n != 1 && pixmap.n != 3)) return false;
    Placement placement;
    if (!placeInterpolated(pixmap, ctm, fz_pixmap_bbox(context, target.dest), placement)) return false;
    const bool turned = pixmap.n == 3 && target.dest->colorspace == fz_device_bgr(context);
    paint(pixmap, placement, *target.dest, turned);
    return true;
  } catch (...) {
    return false;  // out of memory for the row buffers: MuPDF draws it
  }
}

void fillImage(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params params) {
  UpscaledImageDrawing::Target* target = targetOf(device);
  if (target == nullptr) {
    drawDeviceFillImage.load()(context, device, image, ctm, alpha, params);
    return;
  }
  fz_matrix local = fz_concat(ctm, target->transform);
  if (drawnHere(context, *target, *image, local, alpha)) {
    // Only whole images: for a part, MuPDF decodes a region rounded its own way and moves the
    // matrix to match, which this file does not follow.
    const fz_irect area = sourceArea(*image, local, fz_pixmap_bbox(context, target->dest));
    if (area.x0 == 0 && area.y0 == 0 && area.x1 == image->w && area.y1 == image->h) {
      int width = 0;
      int height = 0;
      fz_pixmap* pixmap = decode(context, image, area, local, width, height);
      // Smaller both ways, MuPDF would resample the image before painting it.
      const bool painted = pixmap != nullptr && !(width < pixmap->w && height < pixmap->h) &&
                           paintDecoded(context, *target, *pixmap, local);
      fz_drop_pixmap(context, pixmap);
      if (painted) {
        ++target->imagesDrawn;
        return;
      }
    }
  }
  drawDeviceFillImage.load()(context, device, image, ctm, alpha, params);
}

void setDefaultColorspaces(fz_context* context, fz_device* device, fz_default_colorspaces* defaults) {
  UpscaledImageDrawing::Target* target = targetOf(device);
  if (target != nullptr) {
    target->deviceColours = fz_default_rgb(context, defaults) == fz_device_rgb(context) &&
                            fz_default_gray(context, defaults) == fz_device_gray(context);
  }
  if (const SetDefaultColorspaces original = drawDeviceSetDefaultColorspaces.load()) original(context, device, defaults);
}

}  // namespace

UpscaledImageDrawing::~UpscaledImageDrawing() { detach(); }

void UpscaledImageDrawing::attach(fz_device* device, fz_pixmap* dest, fz_matrix transform) noexcept {
  target_ = {device, dest, transform, true, 0};
  drawDeviceFillImage = device->fill_image;
  drawDeviceSetDefaultColorspaces = device->set_default_colorspaces;
  device->fill_image = fillImage;
  device->set_default_colorspaces = setDefaultColorspaces;
  activeTarget = &target_;
}

void UpscaledImageDrawing::detach() noexcept {
  if (activeTarget == &target_) activeTarget = nullptr;
}

}  // namespace quillmark::images
