#pragma once
// The pages a PDF's page tree really holds. MuPDF takes the page count from the root's /Count,
// which a damaged or hostile file can set to a million over one real page; every caller would
// then work (and fail) through pages that are not there.

struct fz_context;
struct pdf_document;

namespace quillmark::images {

// The page objects reachable from the page tree's root, counting at most `claimed` (the
// count MuPDF gives: pages beyond it cannot be loaded). Branches that loop back, lie deeper
// than a real tree could, or make the walk visit absurdly many nodes count as empty. Must be
// called inside fz_try: MuPDF errors are thrown as MuPDF throws them.
int countPageTreePages(fz_context* context, pdf_document* document, int claimed);

}  // namespace quillmark::images
