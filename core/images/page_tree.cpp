#include "core/images/page_tree.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace quillmark::images {
namespace {

// A balanced tree of a billion pages is a few dozen levels deep; a chain deeper than this is
// not a page tree, and following it would exhaust the stack.
constexpr int kMaxTreeDepth = 256;
// Shared Kids (one node listed over and over at every level) can make a tiny file describe an
// astronomical walk; no real document has this many tree nodes.
constexpr long kMaxTreeNodes = 20'000'000;

struct Walk {
  int claimed = 0;
  int pages = 0;
  long nodes = 0;
};

// Only pointers and integers live in these frames: a MuPDF error may jump over them.
void walkNode(fz_context* context, pdf_obj* node, pdf_cycle_list* up, int depth, Walk& walk) {
  pdf_cycle_list here;
  if (walk.pages >= walk.claimed || depth > kMaxTreeDepth || ++walk.nodes > kMaxTreeNodes) return;
  if (!pdf_is_dict(context, node) || pdf_cycle(context, &here, up, node)) return;
  pdf_obj* kids = pdf_dict_get(context, node, PDF_NAME(Kids));
  if (!pdf_is_array(context, kids)) {
    if (!pdf_name_eq(context, pdf_dict_get(context, node, PDF_NAME(Type)), PDF_NAME(Pages))) ++walk.pages;
    return;
  }
  const int count = pdf_array_len(context, kids);
  for (int i = 0; i < count; ++i) walkNode(context, pdf_array_get(context, kids, i), &here, depth + 1, walk);
}

}  // namespace

int countPageTreePages(fz_context* context, pdf_document* document, int claimed) {
  Walk walk{claimed};
  pdf_obj* root = pdf_dict_getp(context, pdf_trailer(context, document), "Root/Pages");
  walkNode(context, root, nullptr, 0, walk);
  return walk.pages;
}

}  // namespace quillmark::images
