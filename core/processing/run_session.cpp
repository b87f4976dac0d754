#include "core/processing/run_session.hpp"

#include "core/processing/live_run.hpp"
#include "core/processing/resume_run.hpp"
#include "core/storage/batch_store.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"

#include <utility>

namespace quillmark::processing {
namespace {

using Json = nlohmann::ordered_json;

Json initialState() {
  return Json{{"isProcessing", false},  {"pauseProcessing", false}, {"cancelProcessing", false},
              {"activeTask", nullptr},  {"processingStats", nullptr}, {"currentBatch", nullptr},
              {"testRunCalibration", nullptr}};
}

}  // namespace

RunSession::RunSession(RunListener listener) : listener_(std::move(listener)), state_(initialState()) {}

RunSession::~RunSession() {
  cancel();
  wait();
}

bool RunSession::launch(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    if (alive_) return false;
    alive_ = true;
    // Each run gets a fresh signal before its thread starts, so a cancel that arrives while
    // the run is still setting up is not lost.
    runStop_ = std::stop_source();
    state_["pauseProcessing"] = false;
    state_["cancelProcessing"] = false;
  }
  std::lock_guard threads(threadMutex_);
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this, body = std::move(body)] {
    try {
      body();
    } catch (const std::exception& failure) {
      // The run code ends its own paths; what reaches here could not even start (the lock
      // file of a resume, ...), and the window must not be left showing a live run.
      util::logError(util::kAppTag, std::string("run ended by an unexpected error: ") + failure.what());
      RunUpdate update;
      update.fields = {{"isProcessing", false}, {"cancelProcessing", false}};
      if (field("isProcessing") == true) update.fields["activeTask"] = nullptr;
      update.logs.push_back(stamped(error(std::string("Processing failed: ") + failure.what())));
      publish(std::move(update));
    }
    std::lock_guard lock(mutex_);
    alive_ = false;
  });
  return true;
}

bool RunSession::startRun(LiveRunRequest request) {
  return launch([this, request = std::move(request)] { runLive(*this, request); });
}

bool RunSession::startWork(std::function<void()> body) { return launch(std::move(body)); }

std::future<bool> RunSession::resumeBatch(ResumeRequest request) {
  auto started = std::make_shared<std::promise<bool>>();
  std::future<bool> result = started->get_future();
  const bool launched = launch([this, request = std::move(request), started] {
    bool answered = false;
    const auto answer = [&](bool ran) {
      if (answered) return;
      answered = true;
      started->set_value(ran);
    };
    try {
      resumeFromDisk(*this, request, answer);
    } catch (...) {
      answer(false);
      throw;
    }
    answer(false);
  });
  if (!launched) started->set_value(false);
  return result;
}

void RunSession::wait() {
  std::lock_guard threads(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

bool RunSession::runAlive() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

void RunSession::pause() {
  if (!runAlive()) return;
  Json task = field("activeTask");
  if (task.is_object()) task["status"] = "paused";
  sendChange({{"pauseProcessing", true}, {"activeTask", task}}, info("Processing paused"));
}

void RunSession::resume() {
  if (!runAlive()) return;
  Json task = field("activeTask");
  if (task.is_object()) task["status"] = "processing";
  sendChange({{"pauseProcessing", false}, {"activeTask", task}}, info("Processing resumed"));
}

void RunSession::cancel() {
  ++resumeGeneration_;
  {
    std::lock_guard lock(mutex_);
    if (!alive_ || state_["cancelProcessing"] == true) return;
    runStop_.request_stop();
  }
  Json task = field("activeTask");
  if (task.is_object()) task["status"] = "paused";
  sendChange({{"cancelProcessing", true}, {"activeTask", task}}, warning("Cancelling processing..."));
}

bool RunSession::cancelRestoredTask(const std::filesystem::path& workingFolder, const std::string& batchId,
                                    const std::string& batchName) {
  ++resumeGeneration_;
  if (runAlive()) return false;
  setFields({{"cancelProcessing", true}});
  RunUpdate update;
  update.fields = {{"activeTask", nullptr}, {"cancelProcessing", false}};
  try {
    const auto finalized = storage::finalizeBatch(workingFolder, batchId);
    if (!finalized) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
    countManifestWrites(1);
    const Json current = field("currentBatch");
    if (current.is_object() && current.value("id", "") == batchId) update.fields["currentBatch"] = *finalized;
    update.logs.push_back(stamped(info("Processing cancelled: " + batchName)));
  } catch (const std::exception& failure) {
    update.logs.push_back(stamped(error(std::string("Failed to save batch: ") + failure.what())));
  }
  publish(std::move(update));
  return true;
}

std::stop_token RunSession::runToken() const {
  std::lock_guard lock(mutex_);
  return runStop_.get_token();
}

bool RunSession::cancelRequested() const {
  std::lock_guard lock(mutex_);
  return state_["cancelProcessing"] == true || runStop_.stop_requested();
}

bool RunSession::waitWhilePaused(std::chrono::milliseconds step) {
  std::unique_lock lock(mutex_);
  const auto cancelled = [&] { return state_["cancelProcessing"] == true || runStop_.stop_requested(); };
  while (state_["pauseProcessing"] == true && !cancelled()) {
    pauseChanged_.wait_for(lock, step, [&] { return state_["pauseProcessing"] != true || cancelled(); });
  }
  return !cancelled();
}

void RunSession::applyFieldsLocked(const Json& fields) {
  for (const auto& [name, value] : fields.items()) state_[name] = value;
  pauseChanged_.notify_all();
}

void RunSession::publish(RunUpdate update) {
  std::lock_guard order(sendMutex_);
  {
    std::lock_guard lock(mutex_);
    applyFieldsLocked(update.fields);
  }
  if (listener_) listener_(update);
}

void RunSession::sendChange(Json fields, std::optional<LogEntry> entry) {
  RunUpdate update;
  update.fields = std::move(fields);
  if (entry) update.logs.push_back(stamped(std::move(*entry)));
  publish(std::move(update));
}

void RunSession::setFields(Json fields) { sendChange(std::move(fields)); }

void RunSession::log(LogEntry entry) { sendChange(Json::object(), std::move(entry)); }

Json RunSession::fields() const {
  std::lock_guard lock(mutex_);
  return state_;
}

Json RunSession::field(const char* name) const {
  std::lock_guard lock(mutex_);
  return state_[name];
}

void RunSession::applyProgress(ProgressDelta delta) {
  RunUpdate update;
  {
    std::lock_guard lock(mutex_);
    Json& stats = state_["processingStats"];
    if (stats.is_object()) {
      stats["completed"] = stats.value("completed", 0) + delta.completed;
      stats["failed"] = stats.value("failed", 0) + delta.failed;
      stats["versionsCompleted"] = stats.value("versionsCompleted", 0) + delta.versionsCompleted;
      if (delta.cost > 0) stats["totalCost"] = stats.value("totalCost", 0.0) + delta.cost;
      update.fields["processingStats"] = stats;
    }
    Json& task = state_["activeTask"];
    if (task.is_object()) {
      Json& progress = task["progress"];
      progress["completed"] = progress.value("completed", 0) + delta.completed;
      progress["failed"] = progress.value("failed", 0) + delta.failed;
      progress["totalCost"] = progress.value("totalCost", 0.0) + delta.cost;
      if (delta.currentFile && delta.currentFile->empty()) task.erase("currentFile");
      if (delta.currentFile && !delta.currentFile->empty()) task["currentFile"] = *delta.currentFile;
      update.fields["activeTask"] = task;
    }
  }
  update.results = std::move(delta.results);
  update.logs = std::move(delta.logs);
  update.queue = std::move(delta.queueChanges);
  publish(std::move(update));
}

void RunSession::raiseTotal(int total) {
  Json fields = Json::object();
  {
    std::lock_guard lock(mutex_);
    Json& stats = state_["processingStats"];
    if (stats.is_object() && stats.value("total", 0) < total) {
      stats["total"] = total;
      fields["processingStats"] = stats;
    }
    Json& task = state_["activeTask"];
    if (task.is_object() && task["progress"].value("total", 0) < total) {
      task["progress"]["total"] = total;
      fields["activeTask"] = task;
    }
  }
  if (!fields.empty()) setFields(std::move(fields));
}

void RunSession::growTotal(int extra) {
  if (extra == 0) return;
  int total = 0;
  {
    std::lock_guard lock(mutex_);
    const Json& stats = state_["processingStats"];
    total = (stats.is_object() ? stats.value("total", 0) : 0) + extra;
  }
  raiseTotal(total);
}

}  // namespace quillmark::processing
