/*
 * Checks in turn that the library still accepts clean-ups, that the piece is not cancelled and
 * that text-image mode has an image. Then it sends a copy of the page request carrying the piece's
 * own fields.
 */
#include "core/cleanup/guarded_request.hpp"

#include "core/cleanup/cleanup_record.hpp"
#include "core/cleanup/removed_library_error.hpp"
#include "core/util/error.hpp"

namespace quillmark::cleanup {

engine::CleanupPageResult guardedRequest(const RemovedCheck& removed, const engine::CleanupPageRequest& page,
                                         const RequestPiece& piece) {
  if (removed()) throw RemovedLibraryError();
  if (piece.stop.stop_requested()) throw util::CancelledError();
  const bool withImage = page.mode == kTextImageMode;
  if (withImage && (!piece.imageBase64 || piece.imageBase64->empty())) {
    throw util::Error(util::ErrorKind::Format, "Failed to render page image");
  }
  engine::CleanupPageRequest request = page;
  request.ocrText = piece.ocrText;
  // Outside text-image mode any image the piece carries is left out.
  request.imageBase64 = withImage ? piece.imageBase64 : std::nullopt;
  request.allowEmpty = piece.allowEmpty;
  request.stop = piece.stop;
  return engine::cleanupPage(request);
}

}  // namespace quillmark::cleanup
