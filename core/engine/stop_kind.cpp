/*
 * Maps each StopKind to the name saved in records and to the notice shown to the user. Both
 * switches list every kind with no default, so a value outside the enum falls through to an empty
 * string.
 */
#include "core/engine/stop_kind.hpp"

namespace quillmark::engine {

const char* stopKindName(StopKind kind) {
  switch (kind) {
    case StopKind::Loop: return "loop";
    case StopKind::Limit: return "limit";
    case StopKind::Recited: return "recited";
  }
  // Reached only for a value that is none of the three kinds.
  return "";
}

std::optional<std::string> stopKindField(std::optional<StopKind> kind) {
  // A reply that ran to its end gives no field at all rather than an empty name.
  if (!kind) return std::nullopt;
  return stopKindName(*kind);
}

std::string_view stopNotice(StopKind kind) {
  switch (kind) {
    case StopKind::Loop:
      return "The AI got stuck repeating itself, so the text stops where the loop began. Check "
             "the text so far: on hard pages some of it may be made up. If the writing is "
             "sideways, add the page to a new run and turn it upright in Image Prep before you "
             "start.";
    case StopKind::Recited:
      return "The provider stopped the reply partway, as Google does when a page matches a "
             "published text. Check the text so far, then reprocess the page or try another "
             "model.";
    case StopKind::Limit:
      return "The reply reached the Max Tokens limit before the end of the page. Check the text "
             "so far, then raise Max Tokens in Settings and reprocess the page.";
  }
  // Reached only for a value that is none of the three kinds.
  return "";
}

}  // namespace quillmark::engine
