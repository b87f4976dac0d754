/*
 * Formats numbers, escaped literal strings and stream objects as PDF text.
 */
#include "tests/support/pdf_syntax.hpp"

#include <sstream>

namespace quillmark::testing {

std::string pdfNumber(double value) {
  std::ostringstream text;
  // Default stream formatting: 612 gives "612", 0.5 gives "0.5", and 12.3456789 gives "12.3457"
  // (six significant digits).
  text << value;
  return text.str();
}

std::string pdfEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string pdfStream(const std::string& dictionary, const std::string& data) {
  // /Length counts only the data, not the newlines around it.
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace quillmark::testing
