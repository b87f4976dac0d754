#pragma once
// API keys stay out of every stored text: the settings record keeps them only in memory, and
// the credential store holds them under the account "apiKey.{provider}".

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillmark::state {

// "apiKey." followed by the provider id.
std::string apiKeyAccount(const std::string& provider);

// The accounts of every known provider.
std::vector<std::string> apiKeyAccounts();

// Writes "" into every provider record's `apiKey` that `settings` has (the field stays, blank).
void blankApiKeys(nlohmann::ordered_json& settings);

}  // namespace quillmark::state
