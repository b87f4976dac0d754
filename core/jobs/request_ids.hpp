#pragma once
// Request ids inside a batch job. Any id must be 1 to 64 letters, digits, "_" or "-"; a
// transcription batch names page N's primary request "p{N}" and its k-th version "p{N}_v{k}".
// Ids come back from the provider and become file names, so a returned id is read only through
// parseTranscriptionRequestId, which accepts nothing else.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::jobs {

inline constexpr std::size_t kMaxRequestIdLength = 64;

// Throws util::Error (Invalid) "Invalid batch request id: {id}".
void checkRequestId(std::string_view id);

std::string pageRequestId(int pageNumber);                  // "p{N}"
std::string versionRequestId(int pageNumber, int version);  // "p{N}_v{k}"

struct TranscriptionRequestId {
  int pageNumber = 0;
  std::optional<int> version;  // k of "_v{k}"; none for the primary request
  std::string pageRequest;     // "p{N}": the staging record's name
};

// Matches ^p\d+(_v\d+)?$ (numbers that fit an int); std::nullopt for anything else.
std::optional<TranscriptionRequestId> parseTranscriptionRequestId(std::string_view id);

}  // namespace quillmark::jobs
