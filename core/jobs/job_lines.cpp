#include "core/jobs/job_lines.hpp"

#include "core/jobs/request_ids.hpp"

namespace quillmark::jobs {

std::string jobLine(BatchService service, const std::string& requestId, const nlohmann::ordered_json& body) {
  checkRequestId(requestId);
  nlohmann::ordered_json line;
  if (service == BatchService::Anthropic) {
    line["custom_id"] = requestId;
    line["params"] = body;
  } else {
    line["key"] = requestId;
    line["request"] = body;
  }
  // A prompt pasted with broken UTF-8 is sent with replacement characters, as live requests are.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quillmark::jobs
