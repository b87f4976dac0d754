#pragma once
// What every fuzz target shares: bad input may end in the system's own error (util::Error,
// whose message is what the user reads); anything else escaping is a finding, so the target
// aborts and libFuzzer keeps the input.

#include "core/util/error.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace quillmark::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Runs `step`; a util::Error is an answer, any other exception a finding.
template <typename Step>
void expectOwnErrors(const char* what, Step&& step) {
  try {
    step();
  } catch (const util::Error&) {
  } catch (const std::exception& escaped) {
    std::fprintf(stderr, "%s: an exception that is not the system's own escaped: %s\n", what, escaped.what());
    std::abort();
  }
}

// A broken promise of the code under test (counts that disagree, ranges outside the text).
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace quillmark::fuzz
