#pragma once
// A small XML serializer for the PAGE documents: two-space indentation, one element per line,
// every attribute and text escaped so that any string a model returns gives well-formed XML.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark::results {

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

// Drops what XML 1.0 cannot carry (control characters other than tab, line feed and carriage
// return; surrogates and bytes that are not UTF-8; U+FFFE and U+FFFF), then escapes & < > " '
// and writes tab, line feed and carriage return as character references.
std::string escapeXml(std::string_view text);

class XmlWriter {
public:
  XmlWriter();  // starts with the XML declaration

  void open(const std::string& name, const XmlAttributes& attributes = {});
  void close();  // the element opened last
  void empty(const std::string& name, const XmlAttributes& attributes);
  void textElement(const std::string& name, std::string_view text, const XmlAttributes& attributes = {});

  // The document with its final line feed; every element must be closed.
  std::string finish();

private:
  void startTag(const std::string& name, const XmlAttributes& attributes);

  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace quillmark::results
