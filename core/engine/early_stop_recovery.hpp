#pragma once
// What the driver does with a reply that stopped early: a loop is cut where it began, a reply
// cut at the output limit is kept as it is, and a recited reply (stopped partway by the
// provider) gets one retry that numbers its lines, kept only when it gives more text.

#include "core/engine/page_requests.hpp"
#include "core/engine/transcribe_page.hpp"

namespace quillmark::engine {

// The accepted result, marked or replaced as above. Throws only util::CancelledError; a rate
// limit on the retry is waited out and the retry given up, any other failure of it ignored.
DriverResult recoverEarlyStop(PageRequests& requests, const ModelSettings& settings,
                              DriverResult accepted, const DriverTiming& timing);

inline constexpr const char* kLinesLostInNumberedRetry =
    "the numbered retry returned text without line positions";

}  // namespace quillmark::engine
