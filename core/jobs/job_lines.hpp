#pragma once
// One request of a batch job as the provider reads it: a JSON line naming the request by its
// id. Anthropic: {"custom_id", "params"}; Google: {"key", "request"}.

#include "core/jobs/batch_service.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace quillmark::jobs {

// Throws util::Error (Invalid) "Invalid batch request id: {id}".
std::string jobLine(BatchService service, const std::string& requestId, const nlohmann::ordered_json& body);

}  // namespace quillmark::jobs
