#pragma once
// The operating system's credential store, where API keys live (never in a file). On Linux the
// Secret Service through libsecret; each entry is found by the attributes service "Quillmark"
// and account (for example "apiKey.openai"), so `secret-tool lookup service Quillmark account
// apiKey.openai` finds it. A Windows build puts Credential Manager behind the same interface.
// There is no fallback: when the store cannot be reached the calls fail.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::platform {

inline constexpr const char* kCredentialService = "Quillmark";

class CredentialStore {
public:
  virtual ~CredentialStore() = default;

  // Every member may be called from any thread. Failures throw util::Error named "Operation",
  // whose message is "credential store unavailable: {store error}" when the store cannot be
  // opened for the account (followed by what to install when no keyring answers at all), else
  // the failing step's text below. Error texts never hold a secret.

  // The stored secret, or nullopt when the account has none.
  virtual std::optional<std::string> read(const std::string& account) = 0;
  // Creates or replaces the secret. "credential write failed: {store error}".
  virtual void write(const std::string& account, const std::string& secret) = 0;
  // Removes the secret; an account without one is success. "credential delete failed: ...".
  virtual void remove(const std::string& account) = 0;

  // The accounts that have a secret, read one after the other. Accounts whose lookup fails are
  // left out; this never throws.
  std::map<std::string, std::string> readMany(const std::vector<std::string>& accounts);
};

// The store of the system this process runs on. Lives as long as the process.
CredentialStore& systemCredentialStore();

}  // namespace quillmark::platform
