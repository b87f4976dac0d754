#pragma once
// Why a reply ended before the page did. The driver decides it and hands it on as this enum;
// runs, reprocessing and quillmark-cli show its notice. Saved records and JSON replies carry its
// name instead, since a record written by another version may hold a name this one does not know.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::engine {

enum class StopKind { Loop, Limit, Recited };

inline constexpr StopKind kStopKinds[] = {StopKind::Loop, StopKind::Limit, StopKind::Recited};

// "loop", "limit", "recited".
const char* stopKindName(StopKind kind);
// The name as a saved record's field holds it; nothing for a reply that ran to its end.
std::optional<std::string> stopKindField(std::optional<StopKind> kind);
// The notice the progress log, the editor and the export notes show for the kind.
std::string_view stopNotice(StopKind kind);

}  // namespace quillmark::engine
