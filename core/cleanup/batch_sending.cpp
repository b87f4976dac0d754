/*
 * Sends every planned page of a clean-up plan as requests to a provider's batch service and keeps
 * a remote clean-up record of them current. sendCleanupBatch builds a Sender, which first writes
 * its new record. It then reads each planned file, prepares each page's image or column parts, and
 * hands one request per page or part to the BatchSubmitter. The submitter's callbacks move items
 * from waiting_ into pendingItems_ and the record, rewriting the record each time through
 * syncSent. finish() settles the uploading and stopped flags, removes the record when no job was
 * confirmed, and logs one outcome line.
 */
#include "core/cleanup/batch_sending.hpp"

#include "core/cleanup/batch_planned_file.hpp"
#include "core/cleanup/batch_record_file.hpp"
#include "core/cleanup/clean_page.hpp"
#include "core/cleanup/library_page_cleanup.hpp"
#include "core/cleanup/cleanup_record.hpp"
#include "core/engine/anthropic_client.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/engine/cleanup_prompt.hpp"
#include "core/engine/default_prompts.hpp"
#include "core/engine/gemini_client.hpp"
#include "core/jobs/batch_submitter.hpp"
#include "core/platform/named_lock.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

#include <algorithm>

namespace quillmark::cleanup {
namespace {

using Body = nlohmann::ordered_json;

// Anthropic gets its own clean-up body; every other service gets a Gemini body whose parts hold
// the prompt text first and the page image after it, when there is one.
Body requestBody(jobs::BatchService service, const engine::ModelSettings& config, const std::string& prompt,
                 const std::optional<std::string>& image) {
  if (service == jobs::BatchService::Anthropic) {
    return engine::buildAnthropicCleanupBody(config, engine::anthropicCleanupContent(prompt, image));
  }
  auto parts = Body::array({engine::geminiTextPart(prompt)});
  if (image) parts.push_back(engine::geminiImagePart(*image));
  return engine::buildGeminiBody(config, parts, false);
}

// A fresh record with a random id. submittedAt and updatedAt share one instant, and uploading
// starts true so readers of the file see the send as running until finish() clears it.
RemoteCleanupRecord newRecord(const SendRequest& request, const PlanSummary& plan) {
  RemoteCleanupRecord record;
  record.id = util::randomUuid();
  record.libraryId = request.library.id;
  record.label = request.label;
  record.provider = request.provider.providerName;
  record.model = engine::cleanupModelSettings(request.provider).model;
  record.mode = kTextImageMode;
  record.submittedAt = storage::nowIso();
  record.updatedAt = record.submittedAt;
  record.estimatedCostUsd = request.estimatedCostUsd;
  record.pagesPlanned = static_cast<int>(plan.pagesTotal);
  record.uploading = true;
  return record;
}

class Sender {
public:
  // Members are built in declaration order, so record_ already has its id and model when the lock
  // name and the submitter are made from them; the lock guard is kept as a member for the Sender's
  // whole life.
  Sender(const library::LibraryContext& context, const SendRequest& request, const PlanSummary& plan,
         jobs::JobService& service, const SendListener& listener, std::stop_token stop)
      : context_(context), request_(request), plan_(plan), service_(service), listener_(listener),
        stop_(std::move(stop)), record_(newRecord(request, plan)),
        sending_(platform::NamedLocks::shared().acquire(cleanupSendLockName(record_.id))),
        submitter_(service, record_.model, request.label, events(), request.limits) {
    engine::CleanupPageRequest settings = request.provider;
    config_ = engine::cleanupModelSettings(settings);
    promptTemplate_ = request.provider.promptTemplate ? *request.provider.promptTemplate
                                                      : std::string(engine::kDefaultCleanupPrompt);
  }

  std::optional<RemoteCleanupRecord> run() {
    // This first write is outside the try, so a record file that cannot be written ends the send
    // with an exception before any request is added.
    write([this](RemoteCleanupRecord*, std::vector<RemoteCleanupRecord>& records) { records.push_back(record_); });
    try {
      for (const CleanupPlan& file : plan_.plans) {
        if (stop_.stop_requested()) break;
        sendFile(file);
      }
      // A stopped send does not flush, so requests still held in an unfilled job never leave.
      if (!stop_.stop_requested()) submitter_.flush();
    } catch (const std::exception& failure) {
      failure_ = failure.what();
    }
    return finish();
  }

private:
  jobs::SubmitterEvents events() {
    return {[this](const jobs::RemoteJob& pending) { recordPending(pending); },
            [this](const jobs::RemoteJob& job) { recordSubmitted(job); },
            [this](const jobs::RemoteJob&) { dropPending(); }};
  }

  // The record in the file, changed by `change`; re-created from this send's copy when it was
  // dismissed meanwhile (its jobs still come back and must be collected).
  void write(const std::function<void(RemoteCleanupRecord* stored, std::vector<RemoteCleanupRecord>&)>& change) {
    const auto records = updateRemoteCleanups(context_.workingFolder, [&](std::vector<RemoteCleanupRecord>& all) {
      change(findRecord(all, record_.id), all);
    });
    // Once finish() has removed the record, no record with this id comes back, and recorded is not
    // called.
    for (const auto& record : records) {
      if (record.id == record_.id && listener_.recorded) listener_.recorded(record);
    }
  }

  void syncSent(RemoteCleanupRecord* stored, std::vector<RemoteCleanupRecord>& all) {
    if (!stored) {
      all.push_back(record_);
      return;
    }
    // The collector marks jobs imported meanwhile; that mark is kept.
    std::vector<jobs::RemoteJob> jobs = record_.jobs;
    for (auto& job : jobs) {
      for (const auto& known : stored->jobs) {
        // The imported mark is taken only for confirmed jobs with a matching id; every other job
        // keeps this send's value.
        if (job.confirmed() && known.id == job.id) job.imported = known.imported;
      }
    }
    stored->jobs = std::move(jobs);
    stored->items = record_.items;
    stored->uploading = record_.uploading;
    stored->stopped = record_.stopped;
    // An error this send has not set leaves the stored lastError in place.
    stored->lastError = record_.lastError ? record_.lastError : stored->lastError;
    stored->updatedAt = storage::nowIso();
    stored->finishedAt.reset();
  }

  // Runs before a job leaves, and treats every item in waiting_ as belonging to that job: the
  // items move into the record, and their numbers go into pendingItems_ so dropPending can take
  // them out again. The second loop can still read the numbers because only the items were moved
  // out.
  void recordPending(const jobs::RemoteJob& pending) {
    for (auto& [number, item] : waiting_) record_.items[number] = std::move(item);
    pendingItems_.clear();
    for (const auto& [number, item] : waiting_) pendingItems_.push_back(number);
    waiting_.clear();
    record_.jobs.push_back(pending);
    record_.stopped = false;
    write([this](RemoteCleanupRecord* stored, auto& all) { syncSent(stored, all); });
  }

  // Runs once the pending job is submitted. It replaces the job pushed by recordPending, which
  // must have come first, and that job's items now stay in the record.
  void recordSubmitted(const jobs::RemoteJob& job) {
    record_.jobs.back() = job;
    pendingItems_.clear();
    write([this](RemoteCleanupRecord* stored, auto& all) { syncSent(stored, all); });
  }

  // Undoes recordPending for a job that did not go out: its job and its items leave the record, so
  // the file stops listing them.
  void dropPending() {
    record_.jobs.pop_back();
    for (const long long number : pendingItems_) record_.items.erase(number);
    pendingItems_.clear();
    write([this](RemoteCleanupRecord* stored, auto& all) { syncSent(stored, all); });
  }

  void sendFile(const CleanupPlan& file) {
    const auto read =
        readPlannedFile({context_.workingFolder, request_.library.id, request_.root}, file.relativePath, stop_);
    // A read that gives nothing passes the file over with no warning, and its pages are not
    // counted.
    if (!read) return;
    if (!read->problem.empty()) {
      skipped(file.relativePath + ": Could not read the file: " + read->problem);
      // An unreadable file still counts all its pages as prepared, so progress can reach
      // pagesTotal.
      prepared_ += static_cast<long long>(file.pages.size());
      report();
      return;
    }
    for (const PlannedPage& page : file.pages) {
      if (stop_.stop_requested()) return;
      // A page counts as prepared before it is sent, whether or not it turns out to have text or
      // an image.
      ++prepared_;
      report();
      sendPage(file, read->document, read->pdf, page.pageNumber);
    }
  }

  void sendPage(const CleanupPlan& file, const library::DocumentText& document, const std::filesystem::path& pdf,
                int pageNumber) {
    const library::PageText* text = pageWithText(document, pageNumber);
    // A page with no OCR text sends nothing and logs nothing.
    if (!text) return;
    const PageImages images = preparePageImages(libraryPageRequest(request_.provider, *text, pdf, stop_));
    if (images.parts) {
      const int parts = static_cast<int>(images.parts->size());
      // Each part becomes its own request carrying its index and the part count. A page cut into 3
      // parts gives items (hash, page, 0, 3), (hash, page, 1, 3) and (hash, page, 2, 3) under
      // three consecutive numbers.
      for (int i = 0; i < parts; ++i) {
        const PagePart& part = (*images.parts)[static_cast<std::size_t>(i)];
        add({document.docHash, pageNumber, i, parts, part.small}, part.ocrText, part.imageBase64);
      }
      return;
    }
    if (!images.image) {
      skipped(file.relativePath + " page " + std::to_string(pageNumber) + ": Failed to render page image");
      return;
    }
    add({document.docHash, pageNumber, std::nullopt, std::nullopt, false}, text->text, *images.image);
  }

  void add(CleanupItem item, const std::string& ocrText, const std::string& image) {
    // Numbers start at 1 and rise by one per request across the whole send; the request id is made
    // from the number.
    const long long number = ++lastNumber_;
    const std::string prompt = engine::fillCleanupPrompt(promptTemplate_, ocrText, kTextImageMode);
    submitter_.add(cleanupRequestId(number), requestBody(service_.service(), config_, prompt, image));
    // Kept until its job is about to leave: the submitter may have sent the earlier lines above.
    waiting_.emplace_back(number, std::move(item));
  }

  void skipped(const std::string& what) { tell(processing::warning("Skipped " + what)); }

  void report() {
    if (listener_.progress) listener_.progress(record_.id, prepared_, plan_.pagesTotal);
  }

  std::optional<RemoteCleanupRecord> finish() {
    const bool stopped = stop_.stop_requested() || failure_.has_value();
    // Only confirmed jobs count as sent; a job that was only pending does not keep the record
    // alive.
    const bool anySent = std::any_of(record_.jobs.begin(), record_.jobs.end(), [](const auto& job) { return job.confirmed(); });
    record_.uploading = false;
    record_.stopped = stopped;
    if (failure_) record_.lastError = "Sending stopped: " + *failure_;
    std::optional<RemoteCleanupRecord> result;
    write([&](RemoteCleanupRecord* stored, std::vector<RemoteCleanupRecord>& all) {
      if (!anySent) {
        // With nothing sent, the record is removed from the file and run() returns nothing.
        std::erase_if(all, [this](const auto& record) { return record.id == record_.id; });
        return;
      }
      syncSent(stored, all);
      // syncSent has put the record back in the list if it was missing, so findRecord finds it
      // here. The caller gets the merged copy, including any marks the collector set.
      result = *findRecord(all, record_.id);
    });
    tell(outcomeLine(anySent));
    return result;
  }

  processing::LogEntry outcomeLine(bool anySent) const {
    // A cancel is reported before a failure, and a failure before an empty send; only a send that
    // is none of these reports its page count.
    if (stop_.stop_requested()) {
      return processing::info("Stopped sending " + request_.label + ". Pages already sent will still be saved.");
    }
    if (failure_) return processing::error("Batch was not sent: " + *failure_);
    if (!anySent) return processing::info("Nothing to clean in " + request_.label + ".");
    const auto service = jobs::batchServiceOf(record_.provider);
    return processing::success("Sent " + std::to_string(record_.pagesSent()) + " pages of " + request_.label + " to " +
                               (service ? jobs::displayNameOf(*service) : record_.provider) +
                               " as a batch job. Results usually arrive within an hour (24 hours at most) and are "
                               "saved while Quillmark is open.");
  }

  void tell(processing::LogEntry entry) const { library::tell(listener_.log, processing::stamped(std::move(entry))); }

  // These are references, not copies: the Sender must not outlive the arguments of
  // sendCleanupBatch, which builds it and runs it within one call.
  const library::LibraryContext& context_;
  const SendRequest& request_;
  const PlanSummary& plan_;
  jobs::JobService& service_;
  const SendListener& listener_;
  std::stop_token stop_;
  RemoteCleanupRecord record_;  // this send's jobs and items, the file's counters aside
  platform::NamedLockGuard sending_;
  jobs::BatchSubmitter submitter_;
  engine::ModelSettings config_;
  std::string promptTemplate_;
  std::vector<std::pair<long long, CleanupItem>> waiting_;  // added, their job not yet leaving
  std::vector<long long> pendingItems_;                     // in the job being submitted
  long long lastNumber_ = 0;
  long long prepared_ = 0;
  // Set from the exception that ends run(). It makes finish() mark the send stopped and write
  // lastError.
  std::optional<std::string> failure_;
};

}  // namespace

std::optional<RemoteCleanupRecord> sendCleanupBatch(const library::LibraryContext& context, const SendRequest& request,
                                                    const PlanSummary& plan, jobs::JobService& service,
                                                    const SendListener& listener, std::stop_token stop) {
  // An empty plan logs and returns without writing a record or taking the send's lock.
  if (plan.pagesTotal == 0) {
    library::tell(listener.log, processing::stamped(processing::info("Nothing to clean in " + request.label + ".")));
    return std::nullopt;
  }
  return Sender(context, request, plan, service, listener, std::move(stop)).run();
}

}  // namespace quillmark::cleanup
