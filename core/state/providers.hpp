#pragma once
// The one table of providers every layer reads: the identifier used in settings, records and
// messages, the names the screens and messages show, and what each provider can do. Code asks
// the table (`lookupProvider(id)->keyNeeded`) or compares kinds, never an identifier's text.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::state {

enum class ProviderKind { OpenRouter, Google, OpenAI, Anthropic, Local };

struct ProviderInfo {
  ProviderKind kind;
  std::string_view id;          // "openrouter", ... as settings and records store it
  std::string_view label;       // the provider list's name: "Google Gemini"
  std::string_view shortLabel;  // in running text such as the batch tooltip: "Google"
  bool keyNeeded;               // false: a server on the user's own computer usually needs none
  bool batchJobs;               // has a batch service at about half the price
  bool serverAddress;           // the user sets the server's base URL (`baseUrl`)
  bool modelCatalogue;          // the maintained model list offers its models
  bool recommended;             // named first and marked as the one to start with
};

// Every provider, in the settings' and the provider list's order. Never empty.
const std::vector<ProviderInfo>& providerTable();

// The entry of `id`, or null for an id no provider has. The table outlives every caller.
const ProviderInfo* lookupProvider(std::string_view id);
const ProviderInfo& providerInfo(ProviderKind kind);

// Whether `id` names a provider of kind `kind`; false for unknown ids.
bool isProvider(std::string_view id, ProviderKind kind);

const std::vector<std::string>& providerIds();  // openrouter, google, openai, anthropic, local
bool isProviderId(std::string_view id);

// The label of `id` for messages; an unknown id is shown as it is.
std::string providerLabel(std::string_view id);

// The ids for usage messages and help: "openrouter, google, openai, anthropic, local", or with
// `lastSeparator` " or " "... anthropic or local".
std::string providerIdList(std::string_view lastSeparator = ", ");

// The table as the interface reads it: [{id, label, shortLabel, keyNeeded, batchJobs,
// serverAddress, modelCatalogue, recommended}].
nlohmann::ordered_json providerTableJson();

}  // namespace quillmark::state
