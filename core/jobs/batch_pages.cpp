/*
 * Turns a run's queue into provider batch requests. PageSender prepares each page in turn, stages
 * its record, and hands one request body per model to that model's BatchSubmitter. One page
 * counter is shared by all models, so a page number ties each model's request back to its staged
 * record. sendPages drives the walk, flushes the submitters and turns any exception into the
 * returned failure.
 */
#include "core/jobs/batch_pages.hpp"

#include "core/engine/anthropic_client.hpp"
#include "core/engine/gemini_client.hpp"
#include "core/jobs/request_ids.hpp"
#include "core/processing/page_work.hpp"
#include "core/processing/shared_pdf.hpp"

#include <memory>

namespace quillmark::jobs {
namespace {

using processing::RunSession;

// Anthropic gets the prompt and image as transcription content; any other service gets a Gemini
// body with a text part followed by an image part.
nlohmann::ordered_json requestBody(BatchService service, const engine::ModelSettings& config,
                                   const std::string& image) {
  if (service == BatchService::Anthropic) {
    return engine::buildAnthropicBody(config, engine::anthropicTranscriptionContent(config.prompt, image), true);
  }
  const auto parts = nlohmann::ordered_json::array({engine::geminiTextPart(config.prompt), engine::geminiImagePart(image)});
  return engine::buildGeminiBody(config, parts, true);
}

class PageSender {
public:
  // Builds one config and one submitter per entry of models.all, in that order; each config copies
  // the primary settings and changes only the model name, so configs_ and submitters_ share
  // indexes.
  PageSender(RunSession& session, const processing::LiveRunRequest& request, SendRecords& records, JobService& jobs,
             const processing::RunModels& models, const JobLimits& limits)
      : session_(session), request_(request), records_(records), service_(jobs.service()) {
    for (const std::string& model : models.all) {
      engine::ModelSettings config = models.settings.primaryModel;
      config.model = model;
      configs_.push_back(config);
      submitters_.emplace_back(jobs, model, records.batchName(), records.submitterEvents(session), limits);
    }
  }

  // A cancel stops the walk between files; a file is marked processing once its pages were handed
  // over, or once its page loop stopped early.
  void walk() {
    for (const images::QueueFile& file : request_.queue) {
      if (session_.cancelRequested()) return;
      if (file.type == images::FileKind::Pdf) {
        sendPdf(file);
      } else {
        sendTasks(file, nullptr, 1);
      }
      session_.publish(queueChange(file.id, {{"status", "processing"}}));
    }
  }

  void flushAll() {
    for (BatchSubmitter& submitter : submitters_) submitter.flush();
  }

  int pagesSent() const { return pageNumber_; }

private:
  static processing::RunUpdate queueChange(const std::string& id, nlohmann::ordered_json fields) {
    processing::RunUpdate update;
    update.queue.push_back({id, std::move(fields)});
    return update;
  }

  void sendPdf(const images::QueueFile& file) {
    const std::shared_ptr<processing::SharedPdf> pdf = processing::SharedPdf::open(file.path, session_.runToken());
    session_.publish(queueChange(file.id, {{"pageCount", pdf->pageCount()}}));
    sendTasks(file, pdf, pdf->pageCount());
  }

  void sendTasks(const images::QueueFile& file, std::shared_ptr<processing::SharedPdf> pdf, int pages) {
    const processing::SourceIdentity source{file.name, static_cast<long long>(file.size), file.lastModified};
    for (images::PageTask& task : images::pageTasksFor(file, pages)) {
      // A false from waitWhilePaused or a cancel drops this file's remaining pages; walk still
      // publishes the file's status and then checks the cancel itself.
      if (!session_.waitWhilePaused(request_.services.pauseStep) || session_.cancelRequested()) return;
      sendPage({std::move(task), pdf, source, std::nullopt, std::nullopt});
    }
  }

  void sendPage(const processing::PageWork& work) {
    // The number is taken only after preparing succeeds, so a throwing prepare leaves no number,
    // record or request; e.g. page 3 goes out as pageRequestId(3) for index 0 and
    // versionRequestId(3, 1) for index 1.
    const processing::PreparedPage page = processing::preparePage(work, session_.runToken());
    const int number = ++pageNumber_;
    // The record is staged before any request is added, because an add can fill a job and send it.
    records_.stage(stagingRecord(work, page, number));
    for (std::size_t model = 0; model < submitters_.size(); ++model) {
      const std::string id = model == 0 ? pageRequestId(number) : versionRequestId(number, static_cast<int>(model));
      submitters_[model].add(id, requestBody(service_, configs_[model], page.image));
    }
    processing::ProgressDelta delta;
    delta.completed = 1;
    delta.currentFile = work.task.fileName;
    session_.applyProgress(std::move(delta));
  }

  static RemoteStagingRecord stagingRecord(const processing::PageWork& work, const processing::PreparedPage& page,
                                           int number) {
    RemoteStagingRecord record;
    record.customId = pageRequestId(number);
    record.fileId = work.task.id;
    record.fileName = work.task.fileName;
    record.originalFileId = work.task.originalFileId;
    record.pageNumber = work.task.pageNumber;
    record.parentFileName = work.task.parentFileName;
    record.sourceFileName = work.source.fileName;
    record.sourceFileSize = work.source.size;
    record.sourceLastModified = work.source.lastModified;
    record.thumbnail = page.thumbnail;
    record.edits = processing::recordEdits(work.task);
    return record;
  }

  RunSession& session_;
  const processing::LiveRunRequest& request_;
  SendRecords& records_;
  BatchService service_;
  std::vector<engine::ModelSettings> configs_;
  std::vector<BatchSubmitter> submitters_;
  int pageNumber_ = 0;
};

}  // namespace

// A PDF with no known count counts as 1; e.g. a 12-page PDF and two images give 14.
int pageTotal(const std::vector<images::QueueFile>& queue) {
  int total = 0;
  for (const images::QueueFile& file : queue) {
    total += file.type == images::FileKind::Pdf ? file.pageCount.value_or(1) : 1;
  }
  return total;
}

SendOutcome sendPages(RunSession& session, const processing::LiveRunRequest& request, SendRecords& records,
                      JobService& jobs, const processing::RunModels& models, const JobLimits& limits) {
  PageSender sender(session, request, records, jobs, models, limits);
  SendOutcome outcome;
  // A cancel skips the flush, so lines still waiting in a submitter never leave; pagesSent still
  // reports the pages numbered before a failure.
  try {
    sender.walk();
    if (!session.cancelRequested()) sender.flushAll();
  } catch (const std::exception& failure) {
    outcome.failure = failure.what();
  }
  outcome.pagesSent = sender.pagesSent();
  return outcome;
}

}  // namespace quillmark::jobs
