// quillmark-cli settings: the settings record the desktop app uses, read and changed with the
// same normalisation. API keys show only as "(set)" or "".

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/json_file.hpp"
#include "core/state/api_keys.hpp"
#include "core/state/settings_store.hpp"
#include "core/state/settings_update.hpp"

namespace quillmark::cli {
namespace {

using Json = nlohmann::ordered_json;

// Each provider's key as "(set)" when the credential store has one, else "".
void markKeys(Json& settings) {
  // All provider accounts are read with one readMany call; a provider counts as set when its
  // account name, from state::apiKeyAccount, is a key of the returned map.
  std::vector<std::string> accounts = state::apiKeyAccounts();
  const auto found = platform::systemCredentialStore().readMany(accounts);
  for (auto& [provider, record] : settings["providers"].items()) {
    // A provider entry that is not an object is left as it is and gets no apiKey field.
    if (!record.is_object()) continue;
    // Whatever value the record held is replaced, so only "(set)" or "" is ever printed for a key.
    record["apiKey"] = found.count(state::apiKeyAccount(provider)) ? "(set)" : "";
  }
}

// With --json the record is printed as one JSON line; otherwise formatJson lays it out over
// several lines.
void printRecord(const CommonOptions& common, const Json& value) {
  if (common.json) {
    printJsonLine(value);
  } else {
    std::string text = platform::formatJson(value);
    // The trailing newline from formatJson is dropped before the text is handed to printLine.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    printLine(text);
  }
}

int showSettings(const Operands& arguments, const CommonOptions& common) {
  // rest[0] is the word "show" itself, so a size of exactly one means no further arguments were
  // given.
  if (arguments.rest.size() != 1) throw UsageError{"settings show takes no arguments"};
  Json settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  markKeys(settings);
  printRecord(common, settings);
  return kExitSuccess;
}

int setSetting(const Operands& arguments, const CommonOptions& common) {
  // rest holds "set", PATH and VALUE, hence exactly three.
  if (arguments.rest.size() != 3) throw UsageError{"settings set needs PATH and VALUE"};
  const std::string& path = arguments.rest[1];
  // changeSettings is given the change as a function from the current settings to the new ones;
  // setSettingByPath does the type and range checks, and the record it returns is the one read
  // back below.
  const Json updated = state::SettingsStore(platform::AppDatabase::shared()).changeSettings(
      [&](const Json& settings) { return state::setSettingByPath(settings, path, arguments.rest[2]); });
  // The dotted path becomes a JSON pointer by adding a leading '/' and turning each '.' into '/':
  // "providers.local.baseUrl" becomes "/providers/local/baseUrl".
  std::string pointer = "/" + path;
  for (char& c : pointer) c = c == '.' ? '/' : c;
  const Json value = updated.at(Json::json_pointer(pointer));
  if (common.json) {
    printJsonLine({{"type", "setting"}, {"path", path}, {"value", value}});
  } else {
    // Indent -1 gives compact one-line JSON, ensure_ascii false leaves non-ASCII text as it is,
    // and the replace handler substitutes bad UTF-8 instead of throwing; "threadCount 3" prints as
    // "threadCount = 3", and a text value prints in quotes.
    printLine(path + " = " + value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  return kExitSuccess;
}

}  // namespace

int runSettings(const Operands& arguments, const CommonOptions& common) {
  // rest[0] is the action word; with no operands at all the verb cannot tell what to do.
  if (arguments.rest.empty()) throw UsageError{"settings needs show or set"};
  const std::string& action = arguments.rest[0];
  if (action == "show") return showSettings(arguments, common);
  if (action == "set") return setSetting(arguments, common);
  // Any action other than show or set is a usage error that quotes the word given.
  throw UsageError{"unknown settings action '" + action + "'"};
}

// dashOperands lets a PATH or VALUE that starts with '-' count as an operand; runSettings then
// reads the action and its arguments from Operands::rest.
Verb settingsVerb() {
  return makeVerb<Operands>({
      .name = "settings",
      .summary = "Show or change the settings the desktop app uses",
      .operands = "show | set PATH VALUE",
      .description = "'show' prints the settings record as JSON; each API key shows as \"(set)\" or \"\".\n"
                     "'set' changes one plain field named by a dotted PATH, for example\n"
                     "  quillmark-cli settings set threadCount 3\n"
                     "  quillmark-cli settings set providers.local.baseUrl http://127.0.0.1:8080/v1\n"
                     "VALUE is read as JSON when it parses, else as text; it must have the field's type,\n"
                     "and a number must lie in the range the Settings screen allows for it.\n"
                     "API keys are set with 'quillmark-cli key set'.",
      .exitStatus = "Exit status: 0 success, 1 failed (for example a value of the wrong type), 2 usage error.",
      .dashOperands = true,  // a value or a name may start with '-'
      .takeOperands = keepOperands,
      .run = runSettings,
  });
}

}  // namespace quillmark::cli
