// The Secret Service backend of the credential store (libsecret).

#include "core/platform/credential_store.hpp"

#include "core/util/error.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace quillmark::platform {
namespace {

// Items written by other tools (secret-tool) carry no schema name, so the name is not matched.
const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {
      "app.quillmark.Credential",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, GErrorFree>;

struct SecretFree {
  void operator()(gchar* secret) const { secret_password_free(secret); }
};
using SecretHandle = std::unique_ptr<gchar, SecretFree>;

std::string errorText(const GError* error) {
  return error && error->message ? error->message : "unknown error";
}

[[noreturn]] void fail(const std::string& what, const GError* error) {
  throw util::Error(util::ErrorKind::Io, what + ": " + errorText(error), "Operation");
}

// A desktop without a keyring (a minimal window manager, a fresh install) answers with D-Bus
// texts nobody can act on; the user is told what to install, in the Settings screen and
// wherever a run or a command needed the key.
constexpr const char* kNoKeyringAdvice =
    "No keyring is running, so API keys cannot be kept on this computer. Install and start a "
    "keyring that offers the Secret Service (the gnome-keyring package, or KeePassXC with its "
    "Secret Service integration turned on), sign out and back in, then enter the key again.";

[[noreturn]] void failUnreachable(const GError* error) {
  std::string store = errorText(error);
  if (!store.empty() && store.back() != '.') store += '.';
  throw util::Error(util::ErrorKind::Io, "credential store unavailable: " + store + " " + kNoKeyringAdvice,
                    "Operation");
}

class SecretServiceStore final : public CredentialStore {
public:
  std::optional<std::string> read(const std::string& account) override {
    openService();
    GError* raw = nullptr;
    SecretHandle secret(secret_password_lookup_sync(credentialSchema(), nullptr, &raw, "service",
                                                    kCredentialService, "account", account.c_str(),
                                                    nullptr));
    ErrorHandle error(raw);
    if (error) fail("credential store unavailable", error.get());
    if (!secret) return std::nullopt;
    return std::string(secret.get());
  }

  void write(const std::string& account, const std::string& secret) override {
    openService();
    const std::string label = std::string(kCredentialService) + " " + account;
    GError* raw = nullptr;
    const gboolean stored = secret_password_store_sync(
        credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &raw,
        "service", kCredentialService, "account", account.c_str(), nullptr);
    ErrorHandle error(raw);
    if (!stored || error) fail("credential write failed", error.get());
  }

  void remove(const std::string& account) override {
    openService();
    GError* raw = nullptr;
    // FALSE without an error means there was nothing to remove, which is success.
    secret_password_clear_sync(credentialSchema(), nullptr, &raw, "service", kCredentialService,
                               "account", account.c_str(), nullptr);
    ErrorHandle error(raw);
    if (error) fail("credential delete failed", error.get());
  }

private:
  // Connects to the Secret Service and opens a session with it: "opening the entry".
  static void openService() {
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    ErrorHandle error(raw);
    if (!service) failUnreachable(error.get());
    g_object_unref(service);
  }
};

}  // namespace

std::map<std::string, std::string> CredentialStore::readMany(const std::vector<std::string>& accounts) {
  std::map<std::string, std::string> found;
  for (const std::string& account : accounts) {
    try {
      if (auto secret = read(account)) found.emplace(account, std::move(*secret));
    } catch (const util::Error&) {
      // An account whose lookup fails is left out; the others are still read.
    }
  }
  return found;
}

CredentialStore& systemCredentialStore() {
  static SecretServiceStore store;
  return store;
}

}  // namespace quillmark::platform
