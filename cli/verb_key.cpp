// quillmark-cli key: the providers' API keys in the system's credential store. A key is read
// from standard input, never from an argument (arguments show up in process lists and shell
// history), and is never printed.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "core/platform/credential_store.hpp"
#include "core/state/api_keys.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <iostream>
#include <iterator>

namespace quillmark::cli {
namespace {

// rest[0] is the action, so exactly two operands are required. rest is never empty here because
// runKey checks that first, and the provider must be one of the known ids.
std::string providerArgument(const Operands& arguments) {
  if (arguments.rest.size() != 2) throw UsageError{"key " + arguments.rest.at(0) + " needs one PROVIDER"};
  const std::string& provider = arguments.rest[1];
  if (!state::isProviderId(provider)) {
    throw UsageError{"unknown provider '" + provider + "' (" + state::providerIdList() + ")"};
  }
  return provider;
}

std::string keyFromStandardInput() {
  // Reads standard input to its end, so a piped key works with or without a trailing newline.
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  // Surrounding whitespace is trimmed, so "abc\n" is stored as "abc".
  std::string key(util::trimSpace(input));
  // Input that is empty or only whitespace fails here, before anything is written to the store.
  if (key.empty()) throw util::Error(util::ErrorKind::Invalid, "no key on standard input");
  return key;
}

void report(const CommonOptions& common, const std::string& action, const std::string& provider,
            const std::string& text) {
  // The JSON line names the action and the provider, never the key.
  if (common.json) {
    printJsonLine({{"type", "key"}, {"action", action}, {"provider", provider}});
  } else {
    printLine(text);
  }
}

int listKeys(const Operands& arguments, const CommonOptions& common) {
  // list takes only the action word.
  if (arguments.rest.size() != 1) throw UsageError{"key list takes no arguments"};
  platform::CredentialStore& store = platform::systemCredentialStore();
  for (const std::string& provider : state::providerIds()) {
    // Read one by one so that an unreachable store is an error, not an empty list.
    if (!store.read(state::apiKeyAccount(provider))) continue;
    report(common, "list", provider, provider);
  }
  return kExitSuccess;
}

}  // namespace

int runKey(const Operands& arguments, const CommonOptions& common) {
  if (arguments.rest.empty()) throw UsageError{"key needs set, delete or list"};
  const std::string& action = arguments.rest[0];
  if (action == "list") return listKeys(arguments, common);
  if (action == "set") {
    const std::string provider = providerArgument(arguments);
    // The provider is checked before standard input is read, so a bad provider fails without
    // consuming the key.
    platform::systemCredentialStore().write(state::apiKeyAccount(provider), keyFromStandardInput());
    report(common, "set", provider, "Saved the API key of " + provider);
    return kExitSuccess;
  }
  if (action == "delete") {
    const std::string provider = providerArgument(arguments);
    // Goes to the same account that set writes to.
    platform::systemCredentialStore().remove(state::apiKeyAccount(provider));
    report(common, "delete", provider, "Removed the API key of " + provider);
    return kExitSuccess;
  }
  throw UsageError{"unknown key action '" + action + "'"};
}

Verb keyVerb() {
  return makeVerb<Operands>({
      .name = "key",
      .summary = "Store, remove or list the providers' API keys",
      .operands = "set PROVIDER | delete PROVIDER | list",
      .description = "Keys live in the system's credential store (service \"Quillmark\", account\n"
                     "\"apiKey.PROVIDER\"), never in a file. 'set' reads the key from standard input:\n"
                     "  printf '%s' \"$KEY\" | quillmark-cli key set openai\n"
                     "'list' prints the providers that have a key, never a key.\n"
                     "PROVIDER: " + state::providerIdList() + ".",
      .exitStatus = "Exit status: 0 success, 1 failed (for example no credential store), 2 usage error.",
      .dashOperands = true,  // a value or a name may start with '-'
      .takeOperands = keepOperands,
      .run = runKey,
  });
}

}  // namespace quillmark::cli
