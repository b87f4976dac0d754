/*
 * Builds XML text in one string. escapeXml cleans each text and attribute value, and XmlWriter
 * appends tags while keeping a stack of open element names; that stack sets the two-space
 * indentation and gives the name close() writes. Callers nest open/close pairs, use empty and
 * textElement for leaves, and call finish once every element is closed.
 */
#include "core/results/xml_writer.hpp"

#include "core/util/utf8.hpp"

#include <cassert>

namespace quillmark::results {
namespace {

bool allowedInXml(char32_t codePoint) {
  if (codePoint == util::kInvalidCodePoint) return false;
  if (codePoint < 0x20) return codePoint == '\t' || codePoint == '\n' || codePoint == '\r';
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
  return codePoint != 0xFFFE && codePoint != 0xFFFF;
}

}  // namespace

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each accepted code point is copied as its original bytes, so text is never re-encoded; a
  // rejected one, including each byte of a broken sequence, is dropped with no replacement.
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    const char32_t codePoint = util::nextCodePoint(text, position);
    if (!allowedInXml(codePoint)) continue;
    switch (codePoint) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out.append(text.substr(start, position - start));
    }
  }
  return out;
}

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void XmlWriter::startTag(const std::string& name, const XmlAttributes& attributes) {
  // The element name and attribute keys go out as given; only attribute values are escaped.
  out_.append(open_.size() * 2, ' ');
  out_ += '<';
  out_ += name;
  for (const auto& [key, value] : attributes) {
    out_ += ' ' + key + "=\"" + escapeXml(value) + '"';
  }
}

void XmlWriter::open(const std::string& name, const XmlAttributes& attributes) {
  startTag(name, attributes);
  out_ += ">\n";
  // Pushed after the tag is written, so only this element's children are indented one level
  // deeper.
  open_.push_back(name);
}

void XmlWriter::close() {
  assert(!open_.empty() && "close() without an open element");
  const std::string name = open_.back();
  open_.pop_back();
  // Indented after the pop, so the closing tag lines up with its opening tag.
  out_.append(open_.size() * 2, ' ');
  out_ += "</" + name + ">\n";
}

void XmlWriter::empty(const std::string& name, const XmlAttributes& attributes) {
  startTag(name, attributes);
  out_ += "/>\n";
}

void XmlWriter::textElement(const std::string& name, std::string_view text, const XmlAttributes& attributes) {
  startTag(name, attributes);
  out_ += '>' + escapeXml(text) + "</" + name + ">\n";
}

std::string XmlWriter::finish() {
  assert(open_.empty() && "finish() with elements still open");
  return std::move(out_);
}

}  // namespace quillmark::results
