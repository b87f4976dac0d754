/*
 * Runs library counts and builds on background std::jthreads kept in a list. start wraps each
 * piece of work so that a shared atomic flag marks it done, and every later start first reaps
 * finished jobs under the mutex. startRun adds the common frame: it begins the run with
 * LibraryRuns and ties thread shutdown to stopping that run. It then loads the library and its
 * readable folder and logs permission problems or failures. It reaches listener_.ended on each of
 * these paths. startBuild and startCount supply only the texts and the body.
 */
#include "core/library/library_jobs.hpp"

#include "core/library/build_search_cache.hpp"
#include "core/library/library_access.hpp"
#include "core/library/library_runs.hpp"
#include "core/library/registry.hpp"

namespace quillmark::library {
namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

LibraryJobs::~LibraryJobs() {
  // Jobs are moved out under the lock and joined outside it, so the mutex is not held while
  // threads are joined.
  std::list<Job> jobs;
  {
    const std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  // Stop is requested on every thread first and the list's destruction then joins each one;
  // joining without asking first would wait for each run to finish on its own.
  for (auto& job : jobs) job.thread.request_stop();
  jobs.clear();  // joins
}

void LibraryJobs::reap() {
  // Called only with mutex_ held; removing a finished jthread joins it, and since `done` is set as
  // the thread's last step that join returns quickly.
  jobs_.remove_if([](const Job& job) { return job.done->load(); });
}

void LibraryJobs::start(std::function<void(std::stop_token)> work) {
  const std::lock_guard lock(mutex_);
  reap();
  // Shared so that the thread and the Job in the list both hold the same flag.
  auto done = std::make_shared<std::atomic<bool>>(false);
  jobs_.push_back({std::jthread([work = std::move(work), done](std::stop_token stop) {
                     work(stop);
                     *done = true;
                   }),
                   done});
}

void LibraryJobs::startRun(const LibraryContext& context, const std::string& id, RunTexts texts, RunBody body) {
  // context, id and texts are copied because the thread outlives this call; `this` is captured,
  // which the destructor covers by joining every thread.
  start([this, context, id, texts, body = std::move(body)](std::stop_token shutdown) {
    auto run = LibraryRuns::shared().begin(id);
    // The jthread's stop token, signalled by the destructor, stops the run; the body watches
    // run.token(), not `shutdown`.
    const std::stop_callback onShutdown(shutdown, [&run] { run.stop(); });
    try {
      const auto library = findLibrary(readRegistry(context.workingFolder), id);
      // Permission is checked only for a library found in the registry; a missing library does
      // nothing here but still reaches ended.
      const auto root = library ? LibraryAccess(context.database).grantedFolder(id) : std::nullopt;
      if (library && !root) {
        tell(context.log, processing::warning(texts.permissionNeeded + quoted(library->name) + texts.permissionAdvice));
      } else if (library) {
        body(*library, *root, run.token());
      }
    } catch (const std::exception& error) {
      // Any std::exception from reading the registry or from the body is logged after the failure
      // prefix, e.g. "Indexing failed: " followed by what().
      tell(context.log, processing::error(texts.failed + error.what()));
    }
    // Reached when the library is missing, when permission is lacking, after a caught error and
    // after a normal end.
    listener_.ended(id);
  });
}

void LibraryJobs::startBuild(const LibraryContext& context, const std::string& id) {
  const RunTexts texts{"Permission needed to read ", ". Click Build cache again to grant access.", "Indexing failed: "};
  startRun(context, id, texts, [this, context, id](const LibraryFolder& library, const std::filesystem::path& root,
                                                   std::stop_token stop) {
    // Progress is passed on to the shared listener together with the library id.
    buildSearchCache({context.workingFolder, library, root},
                     {[this, id](const LibraryProgress& progress) { listener_.progress(id, progress); }, context.log},
                     std::move(stop));
  });
}

void LibraryJobs::startCount(const LibraryContext& context, const std::string& id, CountReason reason) {
  // Only the failure prefix depends on the reason; the permission texts are the same for both.
  const RunTexts texts{"Permission needed to scan ", ". Click Rescan again to grant access.",
                       reason == CountReason::Rescan ? "Rescan failed: " : "Count failed: "};
  startRun(context, id, texts, [this, context, id, reason](const LibraryFolder& library,
                                                           const std::filesystem::path& root, std::stop_token stop) {
    countLibrary(context, library, root, reason,
                 [this, id](const LibraryProgress& progress) { listener_.progress(id, progress); }, std::move(stop));
  });
}

// Only signals LibraryRuns; the thread stays in jobs_ until a later start reaps it or the
// destructor joins it.
void LibraryJobs::cancel(const std::string& id) { LibraryRuns::shared().abort(id); }

}  // namespace quillmark::library
