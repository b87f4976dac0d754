#pragma once
// Pages, page images and source files for export tests, and the outside tools that check what
// an export wrote (pdftotext, pdfinfo, qpdf, xmllint).

#include "core/images/pdf_document.hpp"
#include "core/storage/records.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/zip_entries.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::results::testing {

storage::TranscriptionRecord imagePage(const std::string& fileName, const std::string& text);
storage::TranscriptionRecord pdfPage(const std::string& pdfName, int pageNumber, const std::string& text);
storage::VersionRecord version(const std::string& pageId, const std::string& model, const std::string& text);

// A gray image of that size with a dark bar, as JPEG or PNG file bytes.
std::string jpegImage(int width, int height);
std::string pngImage(int width, int height);
// A thumbnail data URL as the run stores it.
std::string thumbnailDataUrl(int width, int height);

// A PDF with blank pages of the given sizes in points.
void writeSourcePdf(const std::filesystem::path& path, const std::vector<images::PageSize>& pointSizes);

void writeBytes(const std::filesystem::path& path, const std::string& bytes);
std::string readBytes(const std::filesystem::path& path);

// The tool's output; fails the test when the tool exits with an error.
std::string runTool(const std::string& tool, const std::vector<std::string>& arguments);
// pdftotext of pages first..last (all when 0), layout kept out.
std::string pdfText(const std::filesystem::path& pdf, int first = 0, int last = 0);
// Number of pages and each page's size in points, from pdfinfo.
std::vector<std::pair<double, double>> pdfPageSizes(const std::filesystem::path& pdf);
void expectQpdfCheckPasses(const std::filesystem::path& pdf);

using quillmark::testing::readZip;
using quillmark::testing::ZipEntry;

}  // namespace quillmark::results::testing
