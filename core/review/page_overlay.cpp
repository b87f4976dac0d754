#include "core/review/page_overlay.hpp"

#include "core/lines/line_frame.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillmark::review {
namespace {

using Json = nlohmann::ordered_json;
using Point = lines::Point;

// The sent picture is mapped at this size at least, so the whole-pixel rounding of the crop
// and the straightened canvas stays well below a screen pixel.
constexpr double kMappingSide = 4000;

bool hasFrame(const Json& record) { return record.is_object() && record.contains("frame") && record["frame"].is_object(); }

// A source size whose sent image has the proportions of the shown one: the crop undone, then
// the straightening (its canvas is w·cos + h·sin by w·sin + h·cos), then the quarter turn.
std::array<double, 2> impliedSourceSize(const lines::LineFrame& frame, double width, double height) {
  const double scale = kMappingSide / std::max({width, height, 1.0});
  double w = width * scale, h = height * scale;
  if (frame.crop && frame.crop->width > 0 && frame.crop->height > 0) {
    w = w * 100 / frame.crop->width;
    h = h * 100 / frame.crop->height;
  }
  const double radians = std::abs(frame.deskewAngle) * std::numbers::pi / 180;
  const double c = std::cos(radians), s = std::sin(radians), det = c * c - s * s;
  if (frame.deskewAngle != 0 && std::abs(det) > 1e-9) {
    const double rw = (w * c - h * s) / det, rh = (h * c - w * s) / det;
    w = std::max(rw, 1.0);
    h = std::max(rh, 1.0);
  }
  if (frame.rotation == 90 || frame.rotation == 270) std::swap(w, h);
  return {std::round(w), std::round(h)};
}

// The frame's map from fractions of the sent image to source pixels is affine; this is it and
// its inverse.
class SentFrame {
public:
  SentFrame(const Json& record, double shownWidth, double shownHeight)
      : frame_(lines::frameFromRecord(record)),
        size_(impliedSourceSize(frame_, shownWidth, shownHeight)),
        geometry_(frame_, static_cast<int>(size_[0]), static_cast<int>(size_[1])) {
    origin_ = geometry_.toSource({0, 0});
    const Point x = geometry_.toSource({1, 0}), y = geometry_.toSource({0, 1});
    ex_ = {x[0] - origin_[0], x[1] - origin_[1]};
    ey_ = {y[0] - origin_[0], y[1] - origin_[1]};
  }

  // Fractions of the sent image to fractions of the source.
  Point toSource(const Point& sent) const {
    const Point pixel = geometry_.toSource(sent);
    return {pixel[0] / size_[0], pixel[1] / size_[1]};
  }

  // Fractions of the source to fractions of the sent image.
  Point toSent(const Point& source) const {
    const double px = source[0] * size_[0] - origin_[0], py = source[1] * size_[1] - origin_[1];
    const double det = ex_[0] * ey_[1] - ey_[0] * ex_[1];
    if (std::abs(det) < 1e-12) return source;
    return {(px * ey_[1] - ey_[0] * py) / det, (ex_[0] * py - px * ex_[1]) / det};
  }

private:
  lines::LineFrame frame_;
  std::array<double, 2> size_;
  lines::FrameGeometry geometry_;
  Point origin_{}, ex_{}, ey_{};
};

lines::Box boundsOf(const std::array<Point, 4>& corners) {
  lines::Box box{corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
  for (const Point& p : corners) {
    box[0] = std::min(box[0], p[0]);
    box[1] = std::min(box[1], p[1]);
    box[2] = std::max(box[2], p[0]);
    box[3] = std::max(box[3], p[1]);
  }
  for (double& v : box) v = std::clamp(v, 0.0, 1.0);
  return box;
}

std::array<Point, 4> cornersOf(const lines::Box& box) {
  return {Point{box[0], box[1]}, Point{box[2], box[1]}, Point{box[2], box[3]}, Point{box[0], box[3]}};
}

// The record as boxes of the sent image: no frame, hand boxes carried forward through it.
Json recordOnSentImage(const Json& record, int width, int height) {
  Json sent = record;
  sent.erase("frame");
  const SentFrame frame(record, width, height);
  if (!sent.contains("lines") || !sent["lines"].is_array()) return sent;
  for (Json& line : sent["lines"]) {
    if (!line.is_object() || line.value("source", "") != "hand") continue;
    const auto box = line.find("box");
    if (box == line.end() || !box->is_array() || box->size() != 4) continue;
    lines::Box source{};
    for (std::size_t i = 0; i < 4; ++i) source[i] = (*box)[i].is_number() ? (*box)[i].get<double>() : 0.0;
    std::array<Point, 4> corners = cornersOf(source);
    for (Point& corner : corners) corner = frame.toSent(corner);
    const lines::Box mapped = boundsOf(corners);
    *box = Json::array({mapped[0], mapped[1], mapped[2], mapped[3]});
  }
  return sent;
}

}  // namespace

std::vector<lines::MappedLine> overlayLines(std::string_view text, const Json& record, ShownPicture picture,
                                             int width, int height) {
  if (picture == ShownPicture::Source || !hasFrame(record)) {
    return lines::mapLinesToImage(text, record, width, height);
  }
  return lines::mapLinesToImage(text, recordOnSentImage(record, width, height), width, height);
}

lines::Box handBoxOnSource(const Json& record, ShownPicture picture, const lines::Box& drawn, int width,
                            int height) {
  if (picture == ShownPicture::Source || !hasFrame(record)) return boundsOf(cornersOf(drawn));
  const SentFrame frame(record, width, height);
  std::array<Point, 4> corners = cornersOf(drawn);
  for (Point& corner : corners) corner = frame.toSource(corner);
  return boundsOf(corners);
}

ShownPicture shownPictureFrom(std::string_view name) {
  if (name == "source") return ShownPicture::Source;
  if (name == "sent") return ShownPicture::Sent;
  throw util::Error(util::ErrorKind::Invalid, "The picture must be \"source\" or \"sent\"");
}

}  // namespace quillmark::review
