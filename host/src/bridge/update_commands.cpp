// The updater: `update_check` {forced?} asks the update host (at most hourly unless forced)
// and answers the offer {version, currentVersion, date, body} or null; `update_ask` {} shows
// "Update available" for the last offer and answers {accepted}; `update_install` {} downloads
// that offer's installer, verifies it against the built-in key, installs it and restarts. The
// page never names what to download: only an offer the host fetched itself can be installed.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include "core/build_config.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/app_paths.hpp"
#include "core/platform/http_client.hpp"
#include "core/updates/install_update.hpp"
#include "core/updates/update_check.hpp"
#include "core/util/error.hpp"

#include <QCoreApplication>

#include <mutex>
#include <optional>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

constexpr const char* kFailedTitle = "Update failed";
constexpr const char* kFailedMessage =
    "The update could not be installed. You can download the latest version manually.";

class OfferedUpdate {
public:
  void set(std::optional<updates::UpdateOffer> offer) {
    std::lock_guard lock(mutex_);
    offer_ = std::move(offer);
  }
  updates::UpdateOffer get() const {
    std::lock_guard lock(mutex_);
    if (!offer_) throw util::Error(util::ErrorKind::Invalid, "No update has been offered", "Data");
    return *offer_;
  }

private:
  mutable std::mutex mutex_;
  std::optional<updates::UpdateOffer> offer_;
};

OfferedUpdate& offered() {
  static OfferedUpdate latest;
  return latest;
}

platform::HttpClient& updateHttp() {
  static platform::CurlHttpClient client;
  return client;
}

Json check(const Json& args, CommandContext&) {
  const updates::UpdateCheckContext context{platform::AppDatabase::shared(), updateHttp(), build::kVersion,
                                            std::chrono::system_clock::now(), {}};
  const bool forced = args.value("forced", false);
  if (forced) updates::recordUpdateCheck(context.database, context.now);
  auto offer = forced ? updates::fetchUpdateOffer(context) : updates::checkForUpdateWhenDue(context);
  offered().set(offer);
  return offer ? Json(offer->toJson()) : Json(nullptr);
}

Json ask(const Json&, CommandContext& context) {
  const auto offer = offered().get();
  const ChoiceQuestion question{
      "Update available",
      "Quillmark " + offer.description.version + " is available. You have " + offer.currentVersion +
          ".\n\nThe app will close while it installs, then reopen.",
      "Update Now", "Later"};
  return {{"accepted", context.requireServices().askChoice(context.windowLabel, question)}};
}

Json install(const Json&, CommandContext& context) {
  HostServices& services = context.requireServices();
  const auto offer = offered().get();
  try {
    const updates::UpdateInstallContext installing{
        updateHttp(), updates::parseMinisignPublicKey(build::kUpdatePublicKey),
        QCoreApplication::applicationDirPath().toStdString(),
        platform::appPaths().cacheFolder / "updates", {}};
    const auto program = updates::downloadAndInstallUpdate(offer, installing);
    services.restartInto(program.string());
  } catch (const std::exception&) {
    services.showError(context.windowLabel, kFailedTitle, kFailedMessage);
    throw;
  }
  return nullptr;
}

}  // namespace

void addUpdateCommands(CommandTable& table) {
  table.add("update_check", check);
  table.add("update_ask", ask);
  table.add("update_install", install);
}

}  // namespace quillmark::host

namespace quillmark::host {

// Without a running app (bridge tests) nobody can answer, show or restart.
bool HostServices::askChoice(const std::string&, const ChoiceQuestion&) { return false; }
void HostServices::showError(const std::string&, const std::string&, const std::string&) {}
void HostServices::restartInto(const std::string&) {}

}  // namespace quillmark::host
