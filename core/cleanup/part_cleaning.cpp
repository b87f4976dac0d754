/*
 * Cleans the parts of one split page in parallel and joins their answers into one page. A PartRun
 * hands out part indexes under a mutex to at most kPartWorkers jthreads. Each worker sends its
 * part through guardedRequest with a token from one shared stop_source. Answers land in their
 * part's own slot, so the joined text follows part order whatever order the requests finish in.
 * The first failure is recorded and, unless the library was removed, stops the other requests;
 * once the workers have joined, that failure is rethrown with the cost summed over every part.
 */
#include "core/cleanup/part_cleaning.hpp"

#include "core/cleanup/guarded_request.hpp"
#include "core/cleanup/part_answers.hpp"
#include "core/cleanup/removed_library_error.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace quillmark::cleanup {
namespace {

std::string messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "Unknown error";
  }
}

class PartRun {
public:
  PartRun(const RemovedCheck& removed, const engine::CleanupPageRequest& page, const std::vector<PagePart>& parts)
      : removed_(removed), page_(page), parts_(parts), answers_(parts.size()),
        // The parts' requests stop with the caller's, and on the first failure.
        followCaller_(page.stop, [this] { stop_.request_stop(); }) {}

  LibraryPageResult run() {
    {
      // The workers live in this inner scope so that the jthread destructors join them before
      // failure_ and answers_ are read; that is why the reads below need no lock.
      std::vector<std::jthread> workers;
      // There are never more workers than parts; with no parts, no worker starts and the page
      // joins to empty text.
      const size_t count = std::min(parts_.size(), static_cast<size_t>(kPartWorkers));
      for (size_t i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
    }
    if (failure_) throwFailure();
    return {joinPartAnswers(answers_), model_, page_.providerName, cost_, static_cast<int>(parts_.size())};
  }

private:
  void work() {
    for (;;) {
      size_t index = 0;
      {
        std::lock_guard lock(mutex_);
        // Once any failure is recorded, no worker takes a new part, but parts already taken run to
        // their end.
        if (failure_ || next_ >= parts_.size()) return;
        index = next_++;
      }
      cleanPart(index);
    }
  }

  void cleanPart(size_t index) {
    const PagePart& part = parts_[index];
    const std::optional<std::string> image =
        part.imageBase64.empty() ? std::nullopt : std::optional<std::string>(part.imageBase64);
    try {
      const engine::CleanupPageResult result =
          guardedRequest(removed_, page_, {part.ocrText, image, part.small, stop_.get_token()});
      std::lock_guard lock(mutex_);
      answers_[index] = result.cleanedText;
      addCost(result.cost);
      // The model of the first part to succeed names the model for the whole page.
      if (model_.empty()) model_ = result.model;
    } catch (const RemovedLibraryError& error) {
      fail(index, error.cost(), false);
    } catch (const engine::CleanupError& error) {
      fail(index, error.cost(), true);
    } catch (...) {
      fail(index, std::nullopt, true);
    }
  }

  // Called inside the catch block, where the exception is current.
  void fail(size_t index, std::optional<double> cost, bool abortOthers) {
    std::lock_guard lock(mutex_);
    // The failing part's cost is counted even when another part failed first, so the total covers
    // every request made.
    addCost(cost);
    if (failure_) return;
    failure_ = std::current_exception();
    failedPart_ = index;
    // For a removed library the stop is not requested, so requests already running can finish.
    removedLibrary_ = !abortOthers;
    if (abortOthers) stop_.request_stop();
  }

  void addCost(std::optional<double> cost) {
    // The total stays absent until some part reports a cost; for example, parts reporting nothing,
    // 0.02 and 0.03 total 0.05.
    if (cost) cost_ = cost_.value_or(0) + *cost;
  }

  [[noreturn]] void throwFailure() const {
    if (removedLibrary_) throw RemovedLibraryError(cost_);
    // failedPart_ counts from zero, so index 2 of 5 parts reads "Part 3 of 5".
    throw engine::CleanupError("Part " + std::to_string(failedPart_ + 1) + " of " + std::to_string(parts_.size()) +
                                   " of the page failed, so nothing was saved: " + messageOf(failure_),
                               cost_);
  }

  const RemovedCheck& removed_;
  const engine::CleanupPageRequest& page_;
  const std::vector<PagePart>& parts_;
  std::stop_source stop_;
  std::mutex mutex_;
  std::vector<std::string> answers_;  // guarded by mutex_, as is everything below
  size_t next_ = 0;
  std::string model_;
  std::optional<double> cost_;
  std::exception_ptr failure_;
  size_t failedPart_ = 0;
  bool removedLibrary_ = false;
  // This is declared after stop_, so it is built after it and destroyed before it. If page.stop
  // was already requested, the callback runs during construction and stop_ already exists.
  std::stop_callback<std::function<void()>> followCaller_;
};

}  // namespace

LibraryPageResult cleanParts(const RemovedCheck& removed, const engine::CleanupPageRequest& page,
                             const std::vector<PagePart>& parts) {
  return PartRun(removed, page, parts).run();
}

}  // namespace quillmark::cleanup
