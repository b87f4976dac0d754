/*
 * Streams a PDF straight to disk: each object is written as soon as it is complete and its byte
 * offset is recorded, so the cross-reference table can be built at the end without holding any
 * pages in memory. The font objects go first; then the page tree's object number is reserved, so
 * that every page can name its parent before the tree is written. finish writes the tree, the
 * catalog, the table and the trailer, and must be the last call.
 */
#include "core/results/pdf_file_writer.hpp"

#include "core/results/pdf_font_objects.hpp"
#include "core/results/pdf_page_image.hpp"
#include "core/util/error.hpp"

#include <cstdio>

namespace quillmark::results {
namespace {

// The binary comment tells tools that the file holds 8-bit data.
constexpr const char* kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

// Three decimals with trailing zeros trimmed: 595.2756 gives "595.276", 842.5 gives "842.5" and
// 842.0 gives "842".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

std::string reference(int object) { return std::to_string(object) + " 0 R"; }

}  // namespace

PdfFileWriter::PdfFileWriter(const std::filesystem::path& path, bool serif, UnicodeFontNeeds unicodeFonts)
    : path_(path), fonts_(std::make_unique<PdfFonts>(context_.get(), serif)) {
  // A Unicode font file is looked up only when some text needs it; otherwise an empty path goes to
  // buildFontObjects.
  const std::string regular = unicodeFonts.regular ? fonts_->unicodeFile(FontWeight::Regular).string() : "";
  const std::string bold = unicodeFonts.bold ? fonts_->unicodeFile(FontWeight::Bold).string() : "";
  const FontObjects fontObjects = buildFontObjects(context_.get(), *fonts_, regular, bold);
  out_.open(path_, std::ios::binary | std::ios::trunc);
  if (!out_) fail();
  out_ << kHeader;
  // written_ counts every byte sent to the file, because the table's offsets must be exact byte
  // positions.
  written_ = static_cast<std::int64_t>(std::char_traits<char>::length(kHeader));
  offsets_.assign(1, 0);
  for (const SerializedObject& object : fontObjects.objects) {
    while (static_cast<int>(offsets_.size()) <= object.number) offsets_.push_back(0);
    writeObject(object.number, object.dictionary, object.stream ? &*object.stream : nullptr);
  }
  resourcesObject_ = fontObjects.resources;
  // Reserved now and written by finish, once the list of page objects is known.
  pagesObject_ = reserveObject();
}

PdfFileWriter::~PdfFileWriter() = default;

void PdfFileWriter::fail() const {
  throw util::Error(util::ErrorKind::Io, "Could not write " + path_.string());
}

int PdfFileWriter::reserveObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) - 1;
}

void PdfFileWriter::writeObject(int number, const std::string& dictionary, const std::string* stream) {
  offsets_[static_cast<size_t>(number)] = written_;
  std::string head = std::to_string(number) + " 0 obj\n" + dictionary;
  if (stream) head += "\nstream\n";
  out_ << head;
  written_ += static_cast<std::int64_t>(head.size());
  if (stream) {
    out_.write(stream->data(), static_cast<std::streamsize>(stream->size()));
    written_ += static_cast<std::int64_t>(stream->size());
  }
  const std::string tail = stream ? "\nendstream\nendobj\n" : "\nendobj\n";
  out_ << tail;
  written_ += static_cast<std::int64_t>(tail.size());
  // The stream state is checked once per object, and any failed write throws util::Error (Io).
  if (!out_) fail();
}

void PdfFileWriter::addPage(double width, double height, const std::string& resources, const std::string& content) {
  std::string packed;
  // When deflateInto returns false, the raw content is stored and no Filter is named.
  const bool deflate = deflateInto(content, packed);
  const std::string& stream = deflate ? packed : content;
  const int contentObject = reserveObject();
  writeObject(contentObject,
              "<</Length " + std::to_string(stream.size()) + (deflate ? "/Filter/FlateDecode>>" : ">>"), &stream);
  const int pageObject = reserveObject();
  writeObject(pageObject, "<</Type/Page/Parent " + reference(pagesObject_) + "/MediaBox[0 0 " + number(width) +
                              " " + number(height) + "]/Resources " + resources + "/Contents " +
                              reference(contentObject) + ">>");
  pageObjects_.push_back(pageObject);
}

void PdfFileWriter::addTextPage(double width, double height, const std::string& content) {
  addPage(width, height, reference(resourcesObject_), content);
}

std::optional<images::PageSize> PdfFileWriter::imageSize(std::string_view bytes) {
  return embeddedSize(context_.get(), bytes);
}

std::optional<images::PageSize> PdfFileWriter::addImagePage(std::string_view bytes) {
  // Bytes that cannot be embedded as a JPEG write no object and return nothing, which leaves the
  // fallback to the caller.
  const auto jpeg = embeddableJpeg(context_.get(), bytes);
  if (!jpeg) return std::nullopt;
  const int imageObject = reserveObject();
  writeObject(imageObject, "<</Type/XObject/Subtype/Image/Width " + std::to_string(jpeg->size.width) +
                               "/Height " + std::to_string(jpeg->size.height) + "/ColorSpace/" +
                               (jpeg->components == 1 ? "DeviceGray" : "DeviceRGB") +
                               "/BitsPerComponent 8/Filter/DCTDecode/Length " + std::to_string(jpeg->bytes.size()) +
                               ">>",
              &jpeg->bytes);
  const std::string width = std::to_string(jpeg->size.width);
  const std::string height = std::to_string(jpeg->size.height);
  // The page takes the image's pixel size, and the cm matrix scales the unit-square image to fill
  // it: a 2000 by 3000 image gets "q 2000 0 0 3000 0 0 cm /Im0 Do Q".
  addPage(jpeg->size.width, jpeg->size.height, "<</XObject<</Im0 " + reference(imageObject) + ">>>>",
          "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n");
  return jpeg->size;
}

void PdfFileWriter::finish() {
  std::string kids;
  for (const int page : pageObjects_) kids += reference(page) + " ";
  writeObject(pagesObject_, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pageObjects_.size()) + ">>");
  const int catalog = reserveObject();
  writeObject(catalog, "<</Type/Catalog/Pages " + reference(pagesObject_) + ">>");
  // Each entry is exactly 20 bytes: a ten-digit offset, a five-digit generation and "n". Entry 0
  // is the free head, with generation 65535.
  std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  for (size_t i = 1; i < offsets_.size(); ++i) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets_[i]));
    table += entry;
  }
  table += "trailer\n<</Size " + std::to_string(offsets_.size()) + "/Root " + reference(catalog) +
           ">>\nstartxref\n" + std::to_string(written_) + "\n%%EOF\n";
  out_ << table;
  out_.close();
  // Closing flushes buffered data, so a write error that happens late is still caught here.
  if (!out_) fail();
}

}  // namespace quillmark::results
