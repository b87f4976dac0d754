#pragma once
// One clean-up request of a library page or of one of its parts, made only while the library
// still accepts clean-ups: the check runs under the library's lock, which is released again
// before the request goes out (a request takes minutes; removing a library must not wait).

#include "core/cleanup/clean_page.hpp"

#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::cleanup {

struct RequestPiece {
  const std::string& ocrText;
  const std::optional<std::string>& imageBase64;
  bool allowEmpty = false;
  std::stop_token stop;
};

// Throws RemovedLibraryError, CancelledError when `piece.stop` has fired, util::Error "Failed to
// render page image" in "text-image" mode without an image, else what engine::cleanupPage throws.
engine::CleanupPageResult guardedRequest(const RemovedCheck& removed, const engine::CleanupPageRequest& page,
                                         const RequestPiece& piece);

}  // namespace quillmark::cleanup
