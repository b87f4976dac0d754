#pragma once
// The test run: the first few pages of the queue, sent now so the user sees the output and the
// real cost per page before sending the rest. The desktop's "Test 5 pages" and quillmark-cli's
// `transcribe --test-run` both take their documents from here, so they make the same batch.

#include "core/images/queue_file.hpp"

#include <vector>

namespace quillmark::frontend {

inline constexpr int kTestRunPages = 5;

// The documents a test run of `pages` pages takes, in queue order, until that many pages are
// taken: a PDF gives at most the pages still wanted, an image one. A PDF whose count is not
// known is counted here; one that cannot be opened counts as one page (the run reports it).
// A PDF's copy carries the pages the test takes from it, so a PDF cut short by the test is a
// whole document of the test batch, not a failed one; the queue keeps the real count.
std::vector<images::QueueFile> testRunQueue(const std::vector<images::QueueFile>& queue, int pages);

}  // namespace quillmark::frontend
