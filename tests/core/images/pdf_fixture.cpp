/*
 * Writes minimal PDF files as text. PdfWriter numbers objects from 1 in the order they are added,
 * then lays out the header, the objects, a cross-reference table of their byte offsets and the
 * trailer. makePdf adds the catalog, a page tree, and one content stream and page object per
 * fixture page, then fills in the tree once its kids are known. Options let the tree's /Count
 * differ from its kids or add an encryption dictionary and file ID to the trailer.
 */
#include "tests/core/images/pdf_fixture.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillmark::images::testing {
namespace {

class PdfWriter {
public:
  int add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  // Replaces the body of an object already added, found by its 1-based number.
  void set(int number, const std::string& body) { objects_[number - 1] = body; }

  std::string finish(const std::string& trailerExtra) const {
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
      char line[21];
      // Each cross-reference entry must be exactly 20 bytes; the 21-byte buffer holds those and
      // the terminating null.
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root 1 0 R " +
           trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

private:
  std::vector<std::string> objects_;
};

// /Length is the content's byte count, which excludes the line break written before endstream.
std::string stream(const std::string& content) {
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "\nendstream";
}

}  // namespace

std::string makePdf(const std::vector<FixturePage>& pages, FixtureOptions options) {
  PdfWriter writer;
  // The catalog must be object 1, which the trailer's /Root names, and it points at object 2, so
  // the tree has to be the next object added.
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  const int tree = writer.add("");
  std::string kids;
  for (const FixturePage& page : pages) {
    const int content = writer.add(stream(page.content));
    std::ostringstream body;
    body << "<< /Type /Page /Parent " << tree << " 0 R /MediaBox [0 0 " << page.width << " "
         << page.height << "] /Contents " << content << " 0 R >>";
    kids += std::to_string(writer.add(body.str())) + " 0 R ";
  }
  const std::size_t count = options.claimedPageCount.value_or(pages.size());
  writer.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  std::string trailerExtra;
  if (options.encrypted) {
    const std::string filler(64, 'A');  // no password derives these keys
    const int encrypt = writer.add("<< /Filter /Standard /V 1 /R 2 /O <" + filler + "> /U <" +
                                   filler + "> /P -4 >>");
    trailerExtra = "/Encrypt " + std::to_string(encrypt) + " 0 R /ID [<" +
                   std::string(32, '1') + "> <" + std::string(32, '1') + ">]";
  }
  return writer.finish(trailerExtra);
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quillmark::images::testing
