// Transcription runs: each window has its own run session in the core; its updates go to that
// window alone as the event "qm:run", at the pace of the run's progress batcher.

#include "host/src/bridge/command_arguments.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/job_checks.hpp"
#include "host/src/bridge/window_runs.hpp"

#include "host/src/bridge/core_context.hpp"

#include "core/frontend/run_requests.hpp"
#include "core/frontend/test_run.hpp"
#include "core/images/image_edits.hpp"
#include "core/images/queue_file.hpp"
#include "core/jobs/batch_send.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/run_session.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
constexpr const char* kRunEvent = "qm:run";

// One session per window label, made when the window first starts or resumes a run; it lives
// until the window closes, so a reloaded page finds its run again. Commands hold their session
// while they use it, so a window closing meanwhile cannot pull it from under them.
class RunSessions {
public:
  std::shared_ptr<processing::RunSession> forWindow(const CommandContext& context) {
    std::lock_guard lock(mutex_);
    auto& session = sessions_[context.windowLabel];
    if (!session) {
      HostServices* services = context.services;
      const std::string label = context.windowLabel;
      session = std::make_shared<processing::RunSession>([services, label](const processing::RunUpdate& update) {
        if (services) services->emitEvent(label, kRunEvent, Json(update.toJson()));
      });
    }
    return session;
  }

  std::shared_ptr<processing::RunSession> release(const std::string& windowLabel) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(windowLabel);
    if (found == sessions_.end()) return nullptr;
    auto session = std::move(found->second);
    sessions_.erase(found);
    return session;
  }

private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<processing::RunSession>> sessions_;
};

RunSessions& sessions() {
  static RunSessions all;
  return all;
}

// files: [{id?, path, edits?}], each file as the queue holds it; an id given keeps the queue's.
std::vector<images::QueueFile> queueFiles(const Json& files) {
  std::vector<images::QueueFile> queue;
  for (const Json& entry : files) {
    images::Intake intake = images::intakeFiles({entry.at("path").get<std::string>()});
    if (intake.files.empty()) {
      throw util::Error(util::ErrorKind::Invalid, images::skippedFileWarning(entry.at("path").get<std::string>()));
    }
    images::QueueFile file = std::move(intake.files.front());
    if (entry.contains("id") && entry["id"].is_string()) file.id = entry["id"].get<std::string>();
    if (entry.contains("edits") && entry["edits"].is_object()) file.edits = images::editsFromJson(entry["edits"]);
    queue.push_back(std::move(file));
  }
  return queue;
}

frontend::RunOverrides runOverrides(const Json& args) {
  frontend::RunOverrides overrides;
  overrides.provider = optionalArg<std::string>(args, "provider");
  overrides.models = optionalArg<std::vector<std::string>>(args, "models").value_or(std::vector<std::string>{});
  overrides.workers = optionalArg<int>(args, "workers");
  overrides.name = optionalArg<std::string>(args, "name");
  if (args.contains("pageLimit") && args["pageLimit"].is_number_integer()) {
    overrides.pageLimit = args["pageLimit"].get<int>();
  }
  if (args.value("testRun", false)) overrides.pageLimit = frontend::kTestRunPages;
  overrides.linePositions = optionalArg<bool>(args, "linePositions");
  if (args.contains("sourceFolder") && args["sourceFolder"].is_string()) {
    overrides.sourceFolder = args["sourceFolder"].get<std::string>();
  }
  return overrides;
}

// run_start {files, provider?, models?, workers?, name?, pageLimit?, testRun?, linePositions?,
// sourceFolder?, mode?} -> {started}: false while this window's run is alive. testRun takes the
// queue's first pages as the test run does. Mode "batch" sends the queue as provider batch jobs
// instead; once jobs went out, the app's check of batch jobs runs at once.
Json startRun(const Json& args, CommandContext& context) {
  processing::LiveRunRequest request = frontend::liveRunRequest(
      currentSettings(), runOverrides(args), queueFiles(args.value("files", Json::array())), coreContext());
  const auto session = sessions().forWindow(context);
  if (optionalArg<std::string>(args, "mode").value_or("live") == "batch") {
    jobs::BatchSendOptions options;
    options.onSent = [services = context.services] { checkProviderJobs(services, false); };
    return Json{{"started", jobs::startBatchSend(*session, std::move(request), std::move(options))}};
  }
  return Json{{"started", session->startRun(std::move(request))}};
}

// run_resume_batch {batchId, sourceFolder?} -> true when the resume ran, false when it could
// not start (the reason is in the window's log).
Json resumeBatch(const Json& args, CommandContext& context) {
  frontend::ResumeOverrides overrides;
  overrides.batchId = args.at("batchId").get<std::string>();
  if (args.contains("sourceFolder") && args["sourceFolder"].is_string()) {
    overrides.sourceFolder = args["sourceFolder"].get<std::string>();
  }
  processing::ResumeRequest request = frontend::resumeRequest(currentSettings(), overrides, coreContext());
  return Json(sessions().forWindow(context)->resumeBatch(std::move(request)).get());
}

}  // namespace

void addRunCommands(CommandTable& table) {
  table.addWindowEnd(endWindowRun);
  table.add("run_start", startRun);
  table.add("run_resume_batch", resumeBatch);
  // run_pause {}, run_resume {}, run_cancel {}: this window's run; nothing when none is alive.
  table.add("run_pause", [](const Json&, CommandContext& context) {
    sessions().forWindow(context)->pause();
    return Json();
  });
  table.add("run_resume", [](const Json&, CommandContext& context) {
    sessions().forWindow(context)->resume();
    return Json();
  });
  // run_cancel {batchId?, batchName?}: the live run; with no live run, the paused task the
  // window shows for that batch is finalized on disk as it stands.
  table.add("run_cancel", [](const Json& args, CommandContext& context) {
    const auto session = sessions().forWindow(context);
    if (session->runAlive() || !args.contains("batchId")) {
      session->cancel();
      return Json();
    }
    const auto folder = storage::restoreWorkingFolder(sharedHandles());
    if (!folder) throw util::Error(util::ErrorKind::Invalid, "No working folder is set", "Operation");
    const std::string batchId = args.at("batchId").get<std::string>();
    session->cancelRestoredTask(*folder, batchId, optionalArg<std::string>(args, "batchName").value_or(batchId));
    return Json();
  });
  // run_state {} -> the run fields of this window's store, for a page that reloads mid-run.
  table.add("run_state", [](const Json&, CommandContext& context) {
    return Json(processing::runStateToJson(sessions().forWindow(context)->state()));
  });
  // run_lock_held {batchId} -> whether a window or quillmark-cli is running that batch now.
  table.add("run_lock_held", [](const Json& args, CommandContext&) {
    const auto folder = storage::restoreWorkingFolder(sharedHandles());
    if (!folder) return Json(false);
    return Json(processing::RunLock::isHeld(*folder, args.at("batchId").get<std::string>()));
  });
}

void endWindowRun(const std::string& windowLabel) {
  std::shared_ptr<processing::RunSession> session = sessions().release(windowLabel);
  if (!session) return;
  session->cancel();
  // The last holder joins the run's thread; pages already finished stay saved.
  session.reset();
}

}  // namespace quillmark::host
