#include "core/images/pdf_context.hpp"

#include "core/util/error.hpp"

#include <mupdf/fitz.h>

#include <array>
#include <mutex>

namespace quillmark::images {
namespace {

// std::mutex is constant-initialised and trivially destroyed, so this array is safe to use
// from any thread at any time, including while the process exits.
std::array<std::mutex, FZ_LOCK_MAX> rootLocks;

void lockRoot(void*, int lock) { rootLocks[lock].lock(); }
void unlockRoot(void*, int lock) { rootLocks[lock].unlock(); }

// Created once and never dropped: clones on other threads may outlive any point at which a
// static destructor could drop it, and the process's exit reclaims it.
// MuPDF keeps decoded images and fonts in a store shared by all contexts, 256 MB by default.
// Pages are rendered once each, so a scan's decoded image is rarely drawn again: a smaller
// store keeps memory flat across a long document and still holds the fonts pages share. It
// is smaller than a 300-dpi colour scan (25 MB decoded), which MuPDF then drops as soon as
// its page is drawn instead of keeping it while the next page's scan is decoded.
constexpr size_t kStoreBytes = 16 * 1024 * 1024;

fz_context* rootContext() {
  static fz_context* root = [] {
    fz_locks_context locks{nullptr, lockRoot, unlockRoot};
    fz_context* context = fz_new_context(nullptr, &locks, kStoreBytes);
    if (context) fz_register_document_handlers(context);
    return context;
  }();
  if (!root) throw util::Error(util::ErrorKind::Internal, "Could not start the PDF renderer");
  return root;
}

// MuPDF reports repairs and failures on stderr by default; ours reach the caller as
// exceptions instead, so its own messages are not printed.
void ignoreMessage(void*, const char*) {}

}  // namespace

PdfContext::PdfContext() : context_(fz_clone_context(rootContext())) {
  if (!context_) throw util::Error(util::ErrorKind::Internal, "Could not start the PDF renderer");
  fz_set_warning_callback(context_, ignoreMessage, nullptr);
  fz_set_error_callback(context_, ignoreMessage, nullptr);
}

PdfContext::~PdfContext() { fz_drop_context(context_); }

}  // namespace quillmark::images
