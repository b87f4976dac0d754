#pragma once
// PDFs exported with the "PDF with images" layout carry the scan on one page and the typed
// transcription on the pages before or after it. Read as they are, a search would land on the
// typed pages; this moves their text onto the scan page, so hits, clean-ups and the viewer land
// on the scan. Applied every time a record is read or extracted, never stored.

#include "core/library/document_text.hpp"

namespace quillmark::library {

// Rewrites the record when it has at least two pages, exactly one blank page which is the
// first or the last, the first non-blank page starts with "Transcription:" and no later one
// does. The blank page then holds the joined transcription (heading and footer removed) with
// textSource "transcription", and every other page is empty. Returns whether it rewrote.
bool normaliseTranscriptionPdf(DocumentText& document);

}  // namespace quillmark::library
