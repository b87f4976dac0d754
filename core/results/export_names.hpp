#pragma once
// File names of exports: the output file "{base} - {stamp}.{ext}" and the per-page names of
// the entries inside the ZIPs, safe on every file system and unique within one export.

#include "core/storage/records.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace quillmark::results {

enum class ExportFormat { PdfWithImages, TxtZip, Csv, Pdf, Txt, PageXml };

// Throws util::Error (Invalid) "Unknown format: {id}".
ExportFormat parseExportFormat(const std::string& id);
const char* exportFormatId(ExportFormat format);

// The batch name with the characters Windows forbids in names replaced by "-", trimmed;
// "Transcriptions" when nothing is left.
std::string exportBase(const std::string& batchName);

// "YYYY-MM-DD_HH-mm" in local time.
std::string exportStamp(std::chrono::system_clock::time_point time);

// "{base} - {stamp}.pdf", "... - PAGE XML.zip" and so on.
std::string outputFileName(ExportFormat format, const std::string& batchName,
                           std::chrono::system_clock::time_point time);

// `name` made safe as a file name on every file system: the characters Windows forbids in names
// and control characters become `replacement`, and a Windows device name (CON, COM1...) gets
// "_" in front.
std::string safeFileStem(std::string name, char replacement = '-');

// The page's own name for files inside a ZIP: "{PDF stem} (Page {n})" or the image's stem,
// forbidden characters replaced, a Windows device name prefixed with "_".
std::string exportBaseName(const storage::TranscriptionRecord& record);

// exportBaseName of each record, made unique ignoring case: a repeat gets " (2)", " (3)"...,
// never a name already given to another entry.
std::vector<std::string> uniqueBaseNames(const std::vector<storage::TranscriptionRecord>& records);

}  // namespace quillmark::results
