/*
 * Builds one page's PAGE XML. The engine's placed lines are turned into rounded pixel polygons and
 * written, together with the full page text and its versions, under a single region that covers
 * the whole image. writtenLines decides which lines get a TextLine, and commentsText, customText
 * and equivComment turn line sources and model names into notes. The region's own text is always
 * written, whether or not any line has a position.
 */
#include "core/results/page_xml.hpp"

#include "core/results/export_text.hpp"
#include "core/results/xml_writer.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace quillmark::results {
namespace {

constexpr const char* kModelPhraseStart = "the model's boxes (";
constexpr const char* kPdfPhrase = "the PDF's own OCR words, each line placed on them by its text";
constexpr const char* kOcrPhrase = "the computer's own text recognition, each line placed on its words by its text";
constexpr const char* kHandPhrase = "placed by hand in the Quillmark Editor";
constexpr const char* kUnplacedNote = " Lines without a position are only in the region's text.";
// Fewer distinct corners than this outline no area, so such a line is left to the region's text.
constexpr int kMinDistinctPoints = 3;

struct WrittenLine {
  int id = 0;
  std::string points;
  std::string text;
  std::string source;
};

// Rounds half up and clamps into the image: 12.5 gives 13, -0.4 gives 0, and 1000.7 on a width of
// 1000 gives 999.
long clampedRound(double value, int size) {
  const long rounded = static_cast<long>(std::floor(value + 0.5));
  return std::clamp<long>(rounded, 0, size - 1);
}

// "x,y x,y ..." rounded into the image, or nothing when fewer than 3 distinct points remain.
std::optional<std::string> pointsText(const std::array<ImagePoint, 4>& points, images::PageSize size) {
  // Corners are compared after rounding, so a line box whose four corners round to only two pixels
  // is dropped, as a sliver a fraction of a pixel tall can be.
  std::set<std::string> distinct;
  std::string text;
  for (const ImagePoint& point : points) {
    const std::string pair =
        std::to_string(clampedRound(point.x, size.width)) + "," + std::to_string(clampedRound(point.y, size.height));
    distinct.insert(pair);
    text += (text.empty() ? "" : " ") + pair;
  }
  if (static_cast<int>(distinct.size()) < kMinDistinctPoints) return std::nullopt;
  return text;
}

std::vector<WrittenLine> writtenLines(const storage::TranscriptionRecord& record, images::PageSize size,
                                      const LinePlacer& placeLines) {
  std::vector<WrittenLine> lines;
  // Without a positions object or a placer there are no lines, and the Metadata then carries no
  // Comments.
  if (!record.positions || !record.positions->is_object() || !placeLines) return lines;
  int k = 0;
  for (const PlacedLine& line : placeLines(record.transcription, *record.positions, size.width, size.height)) {
    if (!line.points) continue;
    ++k;  // counts every line with a polygon, so ids keep the gaps of skipped ones
    if (auto points = pointsText(*line.points, size)) lines.push_back({k, *points, line.text, line.source});
  }
  return lines;
}

// Example: lines from "gemini" and "hand" give "Line positions are estimates (the model's boxes
// (M)), so they may need checking, except lines marked source:hand, which were placed by hand in
// the Quillmark Editor." followed by the unplaced-lines note; a source outside the four names adds
// no phrase.
std::string commentsText(const std::vector<WrittenLine>& lines, const std::string& model) {
  const auto has = [&](const char* source) {
    return std::any_of(lines.begin(), lines.end(), [&](const WrittenLine& line) { return line.source == source; });
  };
  std::vector<std::string> sources;
  if (has("gemini")) sources.push_back(kModelPhraseStart + model + ")");
  if (has("pdf")) sources.push_back(kPdfPhrase);
  if (has("ocr")) sources.push_back(kOcrPhrase);
  std::string text;
  if (!sources.empty()) {
    std::string joined;
    for (const std::string& source : sources) joined += (joined.empty() ? "" : "; ") + source;
    text = "Line positions are estimates (" + joined + "), so they may need checking";
    if (has("hand")) text += std::string(", except lines marked source:hand, which were ") + kHandPhrase;
    text += ".";
  } else if (has("hand")) {
    text = std::string("Line positions were ") + kHandPhrase + ".";
  }
  return text + kUnplacedNote;
}

std::string customText(const std::string& source) {
  // Hand-placed lines carry no estimated flag: "ocr" gives "quillmark {source:ocr;
  // estimated:true;}" and "hand" gives "quillmark {source:hand;}".
  return "quillmark {source:" + source + ";" + (source == "hand" ? "" : " estimated:true;") + "}";
}

std::string equivComment(const std::string& model, const std::optional<std::string>& stoppedEarly) {
  std::string text = "model: " + model;
  // The note is added whenever stoppedEarly holds a value; the text of that value is not used.
  if (stoppedEarly) text += std::string("; ") + kStoppedEarlyNote;
  return text;
}

void writeRegion(XmlWriter& xml, const storage::TranscriptionRecord& record, images::PageSize size,
                 const std::vector<storage::VersionRecord>& versions, const std::vector<WrittenLine>& lines) {
  // The region spans the whole image, so a page of 1000 by 1500 pixels gives "0,0 999,0 999,1499
  // 0,1499".
  const std::string right = std::to_string(size.width - 1);
  const std::string bottom = std::to_string(size.height - 1);
  xml.open("TextRegion", {{"id", "r1"}});
  xml.empty("Coords", {{"points", "0,0 " + right + ",0 " + right + "," + bottom + " 0," + bottom}});
  for (const WrittenLine& line : lines) {
    xml.open("TextLine", {{"id", "r1l" + std::to_string(line.id)}, {"custom", customText(line.source)}});
    xml.empty("Coords", {{"points", line.points}});
    xml.open("TextEquiv");
    xml.textElement("Unicode", line.text);
    xml.close();
    xml.close();
  }
  // Index 0 holds the page's current transcription; the versions follow as 1, 2 and so on, in the
  // order given.
  xml.open("TextEquiv", {{"index", "0"}, {"comments", equivComment(record.model, record.stoppedEarly)}});
  xml.textElement("Unicode", record.transcription);
  xml.close();
  for (size_t i = 0; i < versions.size(); ++i) {
    xml.open("TextEquiv", {{"index", std::to_string(i + 1)},
                           {"comments", equivComment(versions[i].model, versions[i].stoppedEarly)}});
    xml.textElement("Unicode", versions[i].transcription);
    xml.close();
  }
  xml.close();
}

}  // namespace

std::string generatePageXml(const storage::TranscriptionRecord& record, images::PageSize size,
                            const std::vector<storage::VersionRecord>& versions, const std::string& exportTime,
                            const LinePlacer& placeLines) {
  // Lines are computed first because the Metadata, which is written before the Page, must know
  // whether any exist.
  const std::vector<WrittenLine> lines = writtenLines(record, size, placeLines);
  XmlWriter xml;
  xml.open("PcGts", {{"xmlns", kPageNamespace},
                     {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                     {"xsi:schemaLocation", std::string(kPageNamespace) + " " + kPageNamespace + "/pagecontent.xsd"}});
  xml.open("Metadata");
  xml.textElement("Creator", "Quillmark");
  xml.textElement("Created", exportTime);
  xml.textElement("LastChange", exportTime);
  if (!lines.empty()) xml.textElement("Comments", commentsText(lines, record.model));
  xml.close();
  xml.open("Page", {{"imageFilename", record.fileName},
                    {"imageWidth", std::to_string(size.width)},
                    {"imageHeight", std::to_string(size.height)}});
  writeRegion(xml, record, size, versions, lines);
  xml.close();
  xml.close();
  return xml.finish();
}

}  // namespace quillmark::results
