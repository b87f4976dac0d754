#pragma once
// Resuming a batch from disk: the documents still to do are matched to the files of the
// batch's source folder and their missing pages are sent like a live run's, then the batch is
// finalized again.

#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"

#include <functional>

namespace quillmark::processing {

// Runs on the session's run thread. `started` is called with true once the pages are about to
// be scheduled; when the resume cannot start it returns without calling it (the session then
// answers false). A cancel overtaking the resume before that point ends it the same way.
void resumeFromDisk(RunSession& session, const ResumeRequest& request, const std::function<void(bool)>& started);

}  // namespace quillmark::processing
