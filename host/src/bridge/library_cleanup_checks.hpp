#pragma once
// The library's batch clean-ups as the app-wide check of provider jobs sees them: collected
// with the transcription batches (library_cleanup_batch_commands.cpp), the records then sent
// to every window as "qm:library-cleanup" {records}.

#include "core/jobs/job_poller.hpp"

#include <filesystem>

namespace quillmark::host {

// One collecting pass. Never throws: a failure of the whole pass goes to the console as
// "Library batch check failed: {reason}" and counts as something still waiting.
jobs::OtherJobsReport checkLibraryCleanups(const std::filesystem::path& workingFolder);

}  // namespace quillmark::host
