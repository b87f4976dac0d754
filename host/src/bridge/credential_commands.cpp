// The credential commands: API keys in the system's credential store. Secrets pass through
// here in memory only; errors carry the store's text, never a secret.

#include "host/src/bridge/command_table.hpp"

#include "core/platform/credential_store.hpp"

namespace quillmark::host {

void addCredentialCommands(CommandTable& table) {
  // credential_get_many {accounts} -> {account: secret} for the accounts that have one.
  table.add("credential_get_many", [](const nlohmann::json& args, CommandContext&) {
    const auto accounts = args.at("accounts").get<std::vector<std::string>>();
    const auto found = platform::systemCredentialStore().readMany(accounts);
    return nlohmann::json(found);
  });
  // credential_set {account, value}: creates or replaces the secret.
  table.add("credential_set", [](const nlohmann::json& args, CommandContext&) {
    platform::systemCredentialStore().write(args.at("account").get<std::string>(),
                                            args.at("value").get<std::string>());
    return nlohmann::json();
  });
  // credential_delete {account}: removes the secret; none there is success.
  table.add("credential_delete", [](const nlohmann::json& args, CommandContext&) {
    platform::systemCredentialStore().remove(args.at("account").get<std::string>());
    return nlohmann::json();
  });
}

}  // namespace quillmark::host
