#pragma once
// MuPDF contexts. The process has one root context with lock callbacks (so clones share the
// font and resource store safely); every open document owns a context cloned from it. A
// context may be used by one thread at a time, so a document may move between threads but
// must never be used by two at once.

struct fz_context;

namespace quillmark::images {

class PdfContext {
public:
  // Clones the root context, creating the root on first use. Throws util::Error (Internal)
  // when MuPDF cannot allocate one.
  PdfContext();
  ~PdfContext();
  PdfContext(const PdfContext&) = delete;
  PdfContext& operator=(const PdfContext&) = delete;

  // Borrowed: valid while this object lives.
  fz_context* get() const noexcept { return context_; }

private:
  fz_context* context_;
};

}  // namespace quillmark::images
