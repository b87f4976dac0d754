// The real Secret Service: these tests run inside the throw-away keyring that
// scripts/lib/run-tests starts (dbus-run-session -- scripts/lib/run-tests BUILD -R Credential).

#include "core/platform/credential_store.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace quillmark::platform {
namespace {

// Accounts of their own, so tests running at the same time in one keyring never meet.
std::string freshAccount() { return "apiKey.test-" + util::randomUuid(); }

TEST(CredentialStore, WritesReplacesReadsAndDeletes) {
  CredentialStore& store = systemCredentialStore();
  const std::string account = freshAccount();
  const std::string never = freshAccount();
  EXPECT_EQ(store.read(account), std::nullopt);
  store.write(account, "sk-first");
  store.write(account, "sk-second ünïcode");
  EXPECT_EQ(store.read(account), "sk-second ünïcode");
  EXPECT_EQ(store.readMany({never, account}),
            (std::map<std::string, std::string>{{account, "sk-second ünïcode"}}));
  store.remove(account);
  EXPECT_EQ(store.read(account), std::nullopt);
  EXPECT_NO_THROW(store.remove(never)) << "removing what is not there is success";
}

TEST(CredentialStore, EntriesAreFoundByServiceAndAccountAttributes) {
  const std::string account = freshAccount();
  systemCredentialStore().write(account, "sk-lookup");
  const auto lookup = testing::runProcess("/usr/bin/secret-tool", {"lookup", "service", "Quillmark", "account", account});
  systemCredentialStore().remove(account);
  EXPECT_EQ(lookup.exitStatus, 0) << lookup.err;
  EXPECT_EQ(lookup.out, "sk-lookup");
}

// No plaintext fallback: with no Secret Service the key is refused and lands in no file.
TEST(CredentialStore, WithoutASecretServiceTheCliFailsWithTheStoreTextAndWritesNoFile) {
  testing::TempFolder home;
  const auto result = testing::runProcess(
      "/bin/sh", {"-c", std::string("printf sk-nowhere | '") + QUILLMARK_CLI_PATH + "' key set openai"},
      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
       {"HOME", home.path().string()},
       {"XDG_CONFIG_HOME", (home / "config").string()},
       {"XDG_DATA_HOME", (home / "data").string()}});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("credential store unavailable: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("gnome-keyring"), std::string::npos) << "says what to install: " << result.err;
  EXPECT_EQ(result.err.find("sk-nowhere"), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (!entry.is_regular_file()) continue;
    std::stringstream content;
    content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    EXPECT_EQ(content.str().find("sk-nowhere"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace quillmark::platform
