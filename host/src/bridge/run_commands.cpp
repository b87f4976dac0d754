// Transcription runs: each window has its own run session in the core; its updates go to that
// window alone as the event "qm:run", at the pace of the run's progress batcher.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/window_runs.hpp"

#include "core/images/image_edits.hpp"
#include "core/images/queue_file.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/credential_store.hpp"
#include "core/processing/provider_setup.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/run_session.hpp"
#include "core/state/api_keys.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
constexpr const char* kRunEvent = "qm:run";

// The source folders are remembered in the app database; one store serves every run.
storage::HandleStore& sharedHandles() {
  static storage::HandleStore handles(platform::AppDatabase::shared());
  return handles;
}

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

std::string readApiKey(const std::string& provider) {
  try {
    return platform::systemCredentialStore().read(state::apiKeyAccount(provider)).value_or("");
  } catch (const util::Error&) {
    if (provider == "local") return "";  // a local server usually needs no key
    throw;
  }
}

template <typename T>
T optionalArg(const Json& args, const char* name, T fallback) {
  const auto found = args.find(name);
  return found == args.end() || found->is_null() ? fallback : found->get<T>();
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

processing::RunProvider runProvider(const nlohmann::ordered_json& settings, const Json& args) {
  std::string provider = optionalArg<std::string>(args, "provider", "");
  if (provider.empty()) provider = settings.value("selectedProvider", "openrouter");
  const auto models = optionalArg<std::vector<std::string>>(args, "models", {});
  return processing::runProviderFromSettings(settings, provider, models, readApiKey(provider));
}

// run_start {files, provider?, models?, workers?, name?, pageLimit?, linePositions?,
// sourceFolder?} -> {started}: false while this window's run is alive.
Json startRun(const Json& args, CommandContext& context) {
  const nlohmann::ordered_json settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  processing::LiveRunRequest request;
  request.workingFolder = storage::restoreWorkingFolder(sharedHandles());
  request.queue = queueFiles(args.value("files", Json::array()));
  request.provider = runProvider(settings, args);
  request.threadCount =
      processing::clampThreadCount(optionalArg<int>(args, "workers", settings.value("threadCount", 2)));
  if (args.contains("name") && args["name"].is_string()) request.name = args["name"].get<std::string>();
  if (args.contains("pageLimit") && args["pageLimit"].is_number_integer()) {
    request.pageLimit = args["pageLimit"].get<int>();
    if (*request.pageLimit < 1) throw util::Error(util::ErrorKind::Invalid, "The page limit must be at least 1");
  }
  request.linePositions = optionalArg<bool>(args, "linePositions", settings.value("linePositions", false));
  if (args.contains("sourceFolder") && args["sourceFolder"].is_string()) {
    request.pendingSourceFolder = args["sourceFolder"].get<std::string>();
  }
  request.services.handles = &sharedHandles();
  return Json{{"started", sessions().forWindow(context)->startRun(std::move(request))}};
}

// run_resume_batch {batchId, sourceFolder?} -> true when the resume ran, false when it could
// not start (the reason is in the window's log).
Json resumeBatch(const Json& args, CommandContext& context) {
  const nlohmann::ordered_json settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  processing::ResumeRequest request;
  request.workingFolder = storage::restoreWorkingFolder(sharedHandles());
  request.batchId = args.at("batchId").get<std::string>();
  if (args.contains("sourceFolder") && args["sourceFolder"].is_string()) {
    request.sourceFolder = args["sourceFolder"].get<std::string>();
  }
  const std::string provider = settings.value("selectedProvider", "openrouter");
  request.provider = processing::runProviderFromSettings(settings, provider, {}, readApiKey(provider));
  request.provider.models.clear();
  request.threadCount = processing::clampThreadCount(settings.value("threadCount", 2));
  request.linePositions = settings.value("linePositions", false);
  request.services.handles = &sharedHandles();
  return Json(sessions().forWindow(context)->resumeBatch(std::move(request)).get());
}

}  // namespace

void addRunCommands(CommandTable& table) {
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
    session->cancelRestoredTask(*folder, batchId, optionalArg<std::string>(args, "batchName", batchId));
    return Json();
  });
  // run_state {} -> the run fields of this window's store, for a page that reloads mid-run.
  table.add("run_state", [](const Json&, CommandContext& context) {
    return Json(sessions().forWindow(context)->fields());
  });
  // run_lock_held {batchId} -> whether a window or quillmark-cli is running that batch now.
  table.add("run_lock_held", [](const Json& args, CommandContext&) {
    return Json(processing::RunLock::isHeld(args.at("batchId").get<std::string>()));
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
