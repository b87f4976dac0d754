// The requests the host and quillmark-cli both build: the settings with the caller's choices
// over them, the key rule, and the test run's documents.

#include "core/frontend/api_key.hpp"
#include "core/frontend/cleanup_request.hpp"
#include "core/frontend/reprocess_request.hpp"
#include "core/frontend/run_requests.hpp"
#include "core/frontend/source_folder.hpp"
#include "core/frontend/test_run.hpp"
#include "core/platform/credential_store.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/util/error.hpp"
#include "tests/support/blank_pdf.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::frontend {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A credential store holding some keys, or one that cannot be reached at all.
class FakeCredentials : public platform::CredentialStore {
public:
  // Builds the run, reprocessing and clean-up requests from AppSettings made by settingsWith,
  // which merge-patches the caller's changes over the default settings before converting them,
  // together with keys read from a FakeCredentials store. The tests check which of the caller's
  // choices win over the saved settings, when a provider needs a key, and what an unreachable
  // store does. They also check how a test run picks the leading documents up to a page limit, and
  // which folder counts as the source of a set of files.
  explicit FakeCredentials(std::map<std::string, std::string> keys, bool reachable = true)
      : keys_(std::move(keys)), reachable_(reachable) {}
  // When built unreachable it throws an Io error on every read. Otherwise it returns the key
  // stored under the account name, or nothing.
  std::optional<std::string> read(const std::string& account) override {
    if (!reachable_) throw util::Error(util::ErrorKind::Io, "credential store unavailable: no session", "Operation");
    const auto found = keys_.find(account);
    return found == keys_.end() ? std::nullopt : std::optional(found->second);
  }
  // Writes and removes are ignored, because these tests only read keys.
  void write(const std::string&, const std::string&) override {}
  void remove(const std::string&) override {}

private:
  std::map<std::string, std::string> keys_;
  bool reachable_;
};

// Only the named fields change; changes that are not a JSON object leave the defaults as they are.
AppSettings settingsWith(const Json& changes) {
  Json settings = state::defaultSettings();
  if (changes.is_object()) settings.merge_patch(changes);
  return appSettingsFrom(settings);
}

// The id comes from the file stem and the name from the file name. pageCount stays unset unless
// given, as for a PDF not yet counted.
images::QueueFile document(const fs::path& path, images::FileKind type, std::optional<int> pageCount = {}) {
  images::QueueFile file;
  file.id = path.stem().string();
  file.path = path;
  file.name = path.filename().string();
  file.type = type;
  file.pageCount = pageCount;
  return file;
}

std::vector<std::string> names(const std::vector<images::QueueFile>& files) {
  std::vector<std::string> all;
  for (const auto& file : files) all.push_back(file.name);
  return all;
}

TEST(LiveRunRequest, ChoicesOverTheSettings) {
  FakeCredentials keys({{"apiKey.openai", "sk-openai"}, {"apiKey.openrouter", "sk-router"}});
  const AppSettings settings = settingsWith(
      {{"selectedProvider", "openrouter"}, {"selectedModels", {"a/one", "b/two"}}, {"threadCount", 4},
       {"linePositions", true}});
  const FrontendContext context{.workingFolder = fs::path("/work"), .credentials = &keys};

  // With no overrides the saved choices carry through, and the key comes from the store under
  // "apiKey.openrouter".
  const auto asSaved = liveRunRequest(settings, {}, {}, context);
  EXPECT_EQ(asSaved.provider.id, "openrouter");
  EXPECT_EQ(asSaved.provider.models, (std::vector<std::string>{"a/one", "b/two"}));
  EXPECT_EQ(asSaved.provider.settings.apiKey, "sk-router");
  EXPECT_EQ(asSaved.threadCount, 4);
  EXPECT_TRUE(asSaved.linePositions);
  EXPECT_EQ(asSaved.workingFolder, fs::path("/work"));

  // Another provider than the selected one does not take the selected provider's models.
  const auto other = liveRunRequest(settings, {.provider = "openai", .workers = 9, .linePositions = false,
                                               .baseUrl = "http://127.0.0.1:1/v1"}, {}, context);
  EXPECT_EQ(other.provider.id, "openai");
  // Models are taken from the settings only for the selected provider, so another provider gets
  // none and falls back on its own primary model.
  EXPECT_TRUE(other.provider.models.empty());
  EXPECT_EQ(other.provider.settings.apiKey, "sk-openai");
  EXPECT_EQ(other.provider.settings.primaryModel.model, settings.provider("openai").primaryModel.model);
  EXPECT_EQ(other.provider.settings.baseUrl, "") << "only a local server takes an address";
  // Nine workers asked for come out as 5 threads.
  EXPECT_EQ(other.threadCount, 5);
  EXPECT_FALSE(other.linePositions);

  // A local provider keeps the given address and gets an empty key even though none is stored.
  const auto local = liveRunRequest(settings, {.provider = "local", .baseUrl = "http://127.0.0.1:1/v1"}, {}, context);
  EXPECT_EQ(local.provider.settings.baseUrl, "http://127.0.0.1:1/v1");
  EXPECT_EQ(local.provider.settings.apiKey, "");
}

TEST(LiveRunRequest, RefusesWhatCannotRun) {
  FakeCredentials keys({});
  const AppSettings settings = settingsWith({});
  const FrontendContext context{.credentials = &keys};
  // An unknown provider and a page limit of zero are both refused with a thrown error.
  EXPECT_THROW(liveRunRequest(settings, {.provider = "foo"}, {}, context), util::Error);
  EXPECT_THROW(liveRunRequest(settings, {.pageLimit = 0}, {}, context), util::Error);
}

// A stored record of the wrong shape reads as the defaults rather than failing every command.
TEST(AppSettings, MistypedFieldsKeepTheirDefaults) {
  // Each field falls back on its own. The unknown provider becomes openrouter, and the text thread
  // count becomes 2. The model list keeps only its non-empty strings. The non-object google entry
  // keeps its default model, while the valid local entry keeps its address.
  const AppSettings settings = appSettingsFrom(
      Json{{"selectedProvider", "nobody"}, {"threadCount", "many"}, {"selectedModels", {"", 3, "m"}},
           {"providers", {{"local", {{"baseUrl", "http://127.0.0.1:8/v1"}}}, {"google", 7}}}});
  EXPECT_EQ(settings.selectedProvider, "openrouter");
  EXPECT_EQ(settings.threadCount, 2);
  EXPECT_EQ(settings.selectedModels, std::vector<std::string>{"m"});
  EXPECT_EQ(settings.provider("local").baseUrl, "http://127.0.0.1:8/v1");
  EXPECT_EQ(settings.provider("google").primaryModel.model,
            appSettingsFrom(state::defaultSettings()).provider("google").primaryModel.model);
}

// The store's keys and reachability, a key passed in by the caller, and the result: a key, none,
// or the word "throws".
struct KeyCase {
  const char* name;
  const char* provider;
  std::map<std::string, std::string> stored;
  bool reachable;
  std::optional<std::string> given;
  std::optional<std::string> expected;  // "throws" for a thrown error
};

class ApiKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ApiKeys, LocalServersNeedNone) {
  const KeyCase& c = GetParam();
  FakeCredentials store(c.stored, c.reachable);
  if (c.expected == "throws") {
    EXPECT_THROW(findApiKey(c.provider, store, c.given), util::Error);
  } else {
    EXPECT_EQ(findApiKey(c.provider, store, c.given), c.expected);
  }
}

// A non-empty given key wins over the store, and an empty one counts as none. A missing key gives
// nothing. An unreachable store throws for any provider but local, which gets its stored key or ""
// without failing. An unknown provider throws.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiKeys,
    ::testing::Values(
        KeyCase{"stored_key", "openai", {{"apiKey.openai", "sk-1"}}, true, std::nullopt, "sk-1"},
        KeyCase{"given_key_wins", "openai", {{"apiKey.openai", "sk-1"}}, true, "sk-env", "sk-env"},
        KeyCase{"empty_given_key_is_none", "openai", {{"apiKey.openai", "sk-1"}}, true, "", "sk-1"},
        KeyCase{"missing_key", "anthropic", {}, true, std::nullopt, std::nullopt},
        KeyCase{"store_unreachable", "google", {}, false, std::nullopt, "throws"},
        KeyCase{"local_without_key", "local", {}, true, std::nullopt, ""},
        KeyCase{"local_store_unreachable", "local", {}, false, std::nullopt, ""},
        KeyCase{"local_with_key", "local", {{"apiKey.local", "tok"}}, true, std::nullopt, "tok"},
        KeyCase{"unknown_provider", "foo", {}, true, std::nullopt, "throws"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestRun, TakesTheDocumentsOfTheFirstPages) {
  testing::TempFolder folder;
  const fs::path twelve = folder / "twelve.pdf";
  std::ofstream(twelve, std::ios::binary) << testing::blankPdf(12, 100);
  const auto image = [&](const char* name) { return document(folder / name, images::FileKind::Image); };
  const auto pdf = [&](const char* name, int pages) { return document(folder / name, images::FileKind::Pdf, pages); };

  // Files are taken from the front until their pages reach the limit. With 5, p.pdf's 4 pages and
  // a.jpg's one page fill it, so b.jpg and c.jpg stay out. With 1, only a.jpg fits.
  EXPECT_EQ(names(testRunQueue({pdf("p.pdf", 4), image("a.jpg"), image("b.jpg"), image("c.jpg")}, 5)),
            (std::vector<std::string>{"p.pdf", "a.jpg"}));
  EXPECT_EQ(names(testRunQueue({image("a.jpg"), image("b.jpg"), image("c.jpg"), pdf("p.pdf", 9)}, 1)),
            (std::vector<std::string>{"a.jpg"}));
  // A PDF not yet counted is counted here, as the desktop counts the queue before a test run.
  const std::vector<images::QueueFile> counted =
      testRunQueue({document(twelve, images::FileKind::Pdf), image("a.jpg")}, 5);
  // twelve.pdf counts 12 pages and fills the limit alone, and its entry is cut to 5 pages; a
  // 4-page PDF keeps its 4.
  EXPECT_EQ(names(counted), std::vector<std::string>{"twelve.pdf"});
  EXPECT_EQ(counted[0].pageCount, 5) << "the test batch holds the pages the test sends";
  EXPECT_EQ(testRunQueue({pdf("p.pdf", 4), image("a.jpg")}, 5)[0].pageCount, 4);

  FakeCredentials keys({});
  // A page limit on the live run applies the same selection to the queue it is given.
  const auto request = liveRunRequest(settingsWith({}), {.pageLimit = 5},
                                      {pdf("p.pdf", 4), image("a.jpg"), image("b.jpg")}, {.credentials = &keys});
  EXPECT_EQ(names(request.queue), (std::vector<std::string>{"p.pdf", "a.jpg"}));
  EXPECT_EQ(request.pageLimit, 5);
}

// The editor's reprocessing sends the page with the selected provider and its key, the models the
// editor chose, and the settings' line positions.
TEST(ReprocessRequest, TheSelectedProviderWithTheEditorsModels) {
  FakeCredentials keys(std::map<std::string, std::string>{{"apiKey.anthropic", "sk-ant"}});
  const AppSettings settings = settingsWith({{"selectedProvider", "anthropic"}, {"linePositions", true}});
  const FrontendContext context{.workingFolder = fs::path("/work"), .credentials = &keys};
  // The input holds the batch id, the page id and the editor's model list, in that order.
  const auto request = reprocessRequest(settings, {"b1", "p1", {"m/one", "m/two"}}, context);
  EXPECT_EQ(request.workingFolder, fs::path("/work"));
  EXPECT_EQ(request.batchId, "b1");
  EXPECT_EQ(request.pageId, "p1");
  EXPECT_EQ(request.providerId, "anthropic");
  EXPECT_EQ(request.settings.apiKey, "sk-ant");
  EXPECT_EQ(request.settings.primaryModel.model, settings.provider("anthropic").primaryModel.model);
  EXPECT_EQ(request.models, (std::vector<std::string>{"m/one", "m/two"}));
  EXPECT_TRUE(request.linePositions);
  EXPECT_NE(request.recognizer, nullptr);

  // Without a working folder the request is refused as Invalid with exactly this message.
  try {
    reprocessRequest(settings, {"b1", "p1", {}}, {.credentials = &keys});
    ADD_FAILURE() << "a reprocessing without a working folder was built";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Invalid);
    EXPECT_STREQ(error.what(), "No working folder is set");
  }
}

// The viewer's dialog and quillmark-cli build the clean-up the same way: a chosen model goes out
// in place of the primary model's name and keeps its other settings; an address only for a local
// server; the settings' prompt.
TEST(CleanupRequest, ChoicesOverTheSettings) {
  // Gives the openai primary model a token limit, so the test can see that the chosen model keeps
  // it.
  const AppSettings settings = settingsWith(
      {{"cleanupPrompt", "Tidy {text}"},
       {"providers", {{"openai", {{"primaryModel", {{"maxTokens", 900}, {"maxTokensEnabled", true}}}}}}}});
  const auto chosen = cleanupRequest(settings, "openai", "sk-1", {.model = "gpt-x", .baseUrl = "http://127.0.0.1:1/v1"});
  EXPECT_EQ(chosen.providerName, "openai");
  EXPECT_EQ(chosen.apiKey, "sk-1");
  EXPECT_EQ(chosen.modelOverride, "gpt-x");
  EXPECT_EQ(chosen.primaryModel.model, settings.provider("openai").primaryModel.model);
  // The chosen name replaces only the model name in the primary model's settings, so maxTokens
  // stays 900.
  EXPECT_EQ(engine::cleanupModelSettings(chosen).model, "gpt-x");
  EXPECT_EQ(engine::cleanupModelSettings(chosen).maxTokens, 900);
  EXPECT_EQ(chosen.baseUrl, "") << "only a local server takes an address";
  EXPECT_EQ(chosen.promptTemplate, "Tidy {text}");

  // With no model chosen there is no override, and the local server keeps its address.
  const auto local = cleanupRequest(settings, "local", "", {.baseUrl = "http://127.0.0.1:1/v1"});
  EXPECT_EQ(local.baseUrl, "http://127.0.0.1:1/v1");
  EXPECT_EQ(local.modelOverride, std::nullopt);
}

struct ViewerCleanupCase {
  const char* name;
  const char* provider;
  std::map<std::string, std::string> stored;
  // A non-empty failure must match the thrown error's name. "" means the build must succeed, so an
  // unexpected throw fails the name check against "".
  const char* failure;  // the error's name, or "" when the request is built
};

class ViewerCleanup : public ::testing::TestWithParam<ViewerCleanupCase> {};

TEST_P(ViewerCleanup, TheSelectedProviderNeedsItsKey) {
  const ViewerCleanupCase& c = GetParam();
  FakeCredentials keys(c.stored);
  const AppSettings settings = settingsWith({});
  AppSettings selected = settings;
  selected.selectedProvider = c.provider;
  try {
    // Reaching this line means the request was built, which fails any case that expected an error.
    const auto request = cleanupPageRequest(selected, keys, "picked");
    EXPECT_STREQ(c.failure, "");
    EXPECT_EQ(request.providerName, c.provider);
    EXPECT_EQ(request.modelOverride, "picked");
  } catch (const util::Error& error) {
    EXPECT_EQ(error.name(), c.failure) << error.what();
  }
}

// A non-local provider without a stored key fails as NoApiKey, local needs no key, and an empty
// selected provider fails as NoProvider.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewerCleanup,
    ::testing::Values(ViewerCleanupCase{"stored_key", "openai", {{"apiKey.openai", "sk-1"}}, ""},
                      ViewerCleanupCase{"no_key", "anthropic", {}, "NoApiKey"},
                      ViewerCleanupCase{"local_needs_none", "local", {}, ""},
                      ViewerCleanupCase{"no_provider", "", {}, "NoProvider"}),
    [](const auto& info) { return std::string(info.param.name); });

// There is one folder only when the sources agree: a single given folder, with its trailing slash
// dropped, or the parent that every file shares. Two folders, files in different folders, or
// nothing at all give none.
TEST(SourceFolder, OneFolderOrNone) {
  const auto image = [](const char* path) { return document(path, images::FileKind::Image); };
  EXPECT_EQ(sourceFolderOf({"/scans/"}, {image("/scans/a.jpg")}), fs::path("/scans"));
  EXPECT_EQ(sourceFolderOf({}, {image("/scans/a.jpg"), image("/scans/b.jpg")}), fs::path("/scans"));
  EXPECT_EQ(sourceFolderOf({}, {image("/scans/a.jpg"), image("/other/b.jpg")}), std::nullopt);
  EXPECT_EQ(sourceFolderOf({"/scans", "/other"}, {}), std::nullopt);
  EXPECT_EQ(sourceFolderOf({}, {}), std::nullopt);
}

}  // namespace
}  // namespace quillmark::frontend
