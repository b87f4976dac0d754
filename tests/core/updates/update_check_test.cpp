// The automatic update check and the download of an offered installer, against a loopback
// update server and a real app database. Keys and signatures are made by each test.

#include "core/platform/app_database.hpp"
#include "core/platform/http_client.hpp"
#include "core/updates/app_version.hpp"
#include "core/updates/update_check.hpp"
#include "core/updates/update_download.hpp"
#include "core/util/error.hpp"
#include "tests/core/updates/minisign_signer.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>

namespace quillmark::updates {
namespace {

using namespace std::chrono;
using platform::KeyValueTable;

// The version the app claims to be running; every description below is judged against it, so
// "2026.12.20" is newer and "2026.12.15" is not.
constexpr const char* kRunning = "2026.12.15";
// Long enough that truncation at half still leaves a large partial body; the size is 200,009
// bytes, so half is 100,004.
const std::string kInstaller = std::string(200'000, 'q') + "installer";

// The package URL is the server-relative path served by the second route, and the signature text
// is placed as given, so a test can put in a real, tampered or foreign signature.
std::string description(const std::string& version, const std::string& signature) {
  nlohmann::json packages = {{"portable", {{"url", "/quillmark/quillmark-portable.tar.zst"}, {"signature", signature}}}};
  return nlohmann::json{{"version", version}, {"date", "2026-12-20"}, {"notes", "Faster search"}, {"packages", packages}}.dump();
}

// Runs a loopback server with a description route and an installer route, and points the update
// endpoint variable at it. The handlers run on server threads, so status, body, installer and
// truncated are read under `mutex`.
class UpdateServer : public ::testing::Test {
protected:
  UpdateServer() {
    server.server().Get(kUpdateDescriptionPath, [this](const httplib::Request&, httplib::Response& response) {
      const std::lock_guard lock(mutex);
      // Counting requests lets a test prove that a held check made no network call at all.
      ++descriptionRequests;
      response.status = status;
      response.set_content(body, "application/json");
    });
    server.server().Get("/quillmark/quillmark-portable.tar.zst", [this](const httplib::Request&, httplib::Response& response) {
      const std::lock_guard lock(mutex);
      // In truncated mode the response declares the full length but delivers only half. The first
      // provider call, at offset 0, writes `half` bytes; the next call starts at offset `half` and
      // returns false, which ends the body short of the declared size.
      if (truncated) {
        // Promises the whole file, sends half, and closes the connection.
        const std::size_t half = installer.size() / 2;
        response.set_content_provider(installer.size(), "application/octet-stream",
                                      [this, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        if (offset >= half) return false;
                                        sink.write(installer.data(), half);
                                        return true;
                                      });
        return;
      }
      response.set_content(installer, "application/octet-stream");
    });
    server.start();
    // The server is started first so that `baseUrl()` is known when the variable is set.
    endpoint = std::make_unique<testing::ScopedEnvironment>("QUILLMARK_ENDPOINT_UPDATES", server.baseUrl());
  }

  // A change takes effect on the next description request; it can be made between checks in one
  // test.
  void serve(int newStatus, std::string newBody) {
    const std::lock_guard lock(mutex);
    status = newStatus;
    body = std::move(newBody);
  }

  // The check is given the database, the HTTP client, the running version and an explicit time, so
  // the hourly hold can be driven without real waiting.
  std::optional<UpdateOffer> check(system_clock::time_point now) {
    return checkForUpdateWhenDue({*database, http, kRunning, now, {}});
  }

  // The public key comes from the signer passed in, not from the one that signed, so passing the
  // fixture's `signer` makes foreign signatures fail.
  std::filesystem::path download(const UpdateOffer& offer, const testing::MinisignSigner& trusted) {
    return downloadVerifiedUpdate(*offer.description.portable, folder / "updates",
                                  parseMinisignPublicKey(trusted.publicKeySetting()), http, {});
  }

  // A fixed base of 490,000 hours after the epoch keeps stored times the same from run to run.
  static system_clock::time_point at(minutes offset) { return system_clock::time_point(hours(490'000)) + offset; }

  testing::TempFolder folder;
  // Declared after `folder`, so the folder exists before the database file is opened inside it.
  std::unique_ptr<platform::AppDatabase> database = platform::AppDatabase::Open(folder / "app.db");
  platform::CurlHttpClient http;
  testing::LoopbackServer server;
  std::unique_ptr<testing::ScopedEnvironment> endpoint;
  testing::MinisignSigner signer;
  std::mutex mutex;
  int status = 200;
  std::string body;
  std::string installer = kInstaller;
  bool truncated = false;
  std::atomic<int> descriptionRequests = 0;
};

// `offered` is whether the check should return an offer for this status and body.
struct DescriptionCase {
  const char* name;
  int status;
  std::string body;
  bool offered;
};

class UpdateDescriptions : public UpdateServer, public ::testing::WithParamInterface<DescriptionCase> {};

// Only a valid description with a newer version offers anything; nothing else may reach the
// dialog, whatever the server says.
TEST_P(UpdateDescriptions, OfferOnlyANewerVersion) {
  serve(GetParam().status, GetParam().body);
  const auto offer = check(at(0min));
  EXPECT_EQ(offer.has_value(), GetParam().offered);
  if (offer) {
    // The running version appears as currentVersion, and the description's notes appear under
    // "body".
    EXPECT_EQ(offer->toJson().dump(),
              R"({"version":"2026.12.20","currentVersion":"2026.12.15","date":"2026-12-20","body":"Faster search"})");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateDescriptions,
    ::testing::Values(
        DescriptionCase{"NewerDay", 200, description("2026.12.20", "sig"), true},
        DescriptionCase{"SameVersion", 200, description("2026.12.15", "sig"), false},
        DescriptionCase{"OlderVersion", 200, description("2026.11.30", "sig"), false},
        DescriptionCase{"NotNumbers", 200, description("next", "sig"), false},
        DescriptionCase{"NotJson", 200, "<html>maintenance</html>", false},
        DescriptionCase{"NoVersion", 200, R"({"date":"2026-12-20"})", false},
        DescriptionCase{"JsonList", 200, "[]", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Parts compare as numbers: 10 beats 9 although "1" sorts before "9" as text. An extra part counts
// only when it is above zero, and a part that is not a number or is empty makes the result false.
TEST(AppVersions, CompareAsNumbersPartByPart) {
  EXPECT_TRUE(isNewerVersion("2026.12.10", "2026.12.9"));
  EXPECT_TRUE(isNewerVersion("2027.1.1", "2026.12.31"));
  EXPECT_TRUE(isNewerVersion("2026.12.6.1", "2026.12.6"));
  EXPECT_FALSE(isNewerVersion("2026.12.6.0", "2026.12.6"));
  EXPECT_FALSE(isNewerVersion("2026.12.x", "2026.12.6"));
  EXPECT_FALSE(isNewerVersion("2026..12", "2026.12.6"));
}

// The failed attempt still records its time, so at 30 minutes nothing is fetched (the request
// count stays 1) and nothing is offered, even though the server is now healthy.
TEST_F(UpdateServer, ServerFailureIsAnErrorAndStillHoldsTheNextCheckForAnHour) {
  serve(503, "busy");
  EXPECT_THROW(check(at(0min)), util::Error);
  serve(200, description("2026.12.20", "sig"));
  EXPECT_FALSE(check(at(30min)).has_value());
  EXPECT_EQ(descriptionRequests, 1);
}

TEST_F(UpdateServer, AtMostOneCheckAnHourAcrossStarts) {
  serve(200, description("2026.12.20", "sig"));
  EXPECT_TRUE(check(at(0min)).has_value());
  // The stored value is milliseconds since the epoch, written as decimal text.
  EXPECT_EQ(database->get(KeyValueTable::LocalStorage, kLastUpdateCheckKey),
            std::to_string(duration_cast<milliseconds>(at(0min).time_since_epoch()).count()));
  // At 59 minutes the check is still held; at exactly 60 it is due again.
  EXPECT_FALSE(check(at(59min)).has_value());
  EXPECT_EQ(descriptionRequests, 1);
  EXPECT_TRUE(check(at(60min)).has_value());
  EXPECT_EQ(descriptionRequests, 2);
}

TEST_F(UpdateServer, UnreadableStoredTimeDoesNotHoldTheCheck) {
  serve(200, description("2026.12.20", "sig"));
  // A value that does not parse as a time is treated as if no check had been made.
  database->set(KeyValueTable::LocalStorage, kLastUpdateCheckKey, "soon");
  EXPECT_TRUE(check(at(0min)).has_value());
}

TEST_F(UpdateServer, VerifiedInstallerIsKeptUnderItsOwnName) {
  serve(200, description("2026.12.20", signer.sign(kInstaller)));
  const auto offer = check(at(0min));
  ASSERT_TRUE(offer);
  const auto file = download(*offer, signer);
  // The file takes the last segment of the package URL as its name.
  EXPECT_EQ(file.filename(), "quillmark-portable.tar.zst");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kInstaller);
}

TEST_F(UpdateServer, LegacyWholeFileSignatureVerifies) {
  // The second argument `false` makes the signer produce the older whole-file form of signature.
  serve(200, description("2026.12.20", signer.sign(kInstaller, false)));
  EXPECT_NO_THROW(download(*check(at(0min)), signer));
}

// `signature` is given the trusted signer, so a case can sign correctly and then serve different
// bytes, or sign with another key.
struct RefusedCase {
  const char* name;
  std::function<std::string(const testing::MinisignSigner& signer)> signature;
  std::string served = kInstaller;
  bool truncated = false;
};

class RefusedDownloads : public UpdateServer, public ::testing::WithParamInterface<RefusedCase> {};

// A file that does not verify is deleted and the failure names the download, so the page
// shows "Update failed"; nothing is left for an installer to pick up.
TEST_P(RefusedDownloads, NothingIsLeftBehind) {
  serve(200, description("2026.12.20", GetParam().signature(signer)));
  installer = GetParam().served;
  truncated = GetParam().truncated;
  const auto offer = check(at(0min));
  ASSERT_TRUE(offer);
  try {
    download(*offer, signer);
    FAIL() << "an unverified installer was accepted";
  } catch (const util::Error& error) {
    // The message must mention the download, which the page relies on to show its failure.
    EXPECT_NE(std::string(error.what()).find("download"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "updates" / "quillmark-portable.tar.zst"));
  // The partial `.part` file must be removed too, not only the final name.
  EXPECT_FALSE(std::filesystem::exists(folder / "updates" / "quillmark-portable.tar.zst.part"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDownloads,
    ::testing::Values(
        RefusedCase{"SignedByAnotherKey", [](const auto&) { return testing::MinisignSigner().sign(kInstaller); }},
        RefusedCase{"FileChangedAfterSigning", [](const auto& s) { return s.sign(kInstaller); }, kInstaller + "!"},
        RefusedCase{"TruncatedDownload", [](const auto& s) { return s.sign(kInstaller); }, kInstaller, true},
        RefusedCase{"TrustedCommentSwapped",
                    [](const auto& s) {
                      std::string signature = s.sign(kInstaller);
                      // The 10 characters of "timestamp:" are rewritten, so only the trusted
                      // comment changes and the file itself still matches.
                      const auto at = signature.find("timestamp:");
                      return signature.replace(at, 10, "timestamp=");
                    }},
        RefusedCase{"NotASignature", [](const auto&) { return std::string("RWQ nonsense"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::updates
