#pragma once
// The pieces of PDF syntax that tests writing PDFs by hand share: numbers, literal strings and
// stream objects. Whole files are made with pdfFromObjects (blank_pdf.hpp).

#include <string>

namespace quillmark::testing {

// The shortest form of the number ("12", "0.5").
std::string pdfNumber(double value);
// The text with the characters a literal string "(...)" needs escaped: ( ) and backslash.
std::string pdfEscaped(const std::string& text);
// A stream object: "<< {dictionary} /Length {n} >>" with the data.
std::string pdfStream(const std::string& dictionary, const std::string& data);

}  // namespace quillmark::testing
