// quillmark-cli batch page|edit|diff: one page of a saved batch, as the editor shows it, saves
// it and compares it. PAGE is a page id or the page's number in the batch's display order.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/review/page_save.hpp"
#include "core/review/word_diff.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;
using storage::Json;

// The parsed arguments of batch page, edit and diff. The command is the first positional argument.
// The version and against fields hold the raw --version and --against values. textFile is the file
// name, or "-", passed to --text-file.
struct PageOptions {
  std::string command;
  std::string batchId;
  std::string page;
  std::optional<std::string> version;
  std::optional<std::string> against;
  std::optional<std::string> textFile;
};

// Options may sit anywhere among the positional arguments. If an option is repeated, the last
// value wins. Options that the chosen command does not use are accepted and left unused.
PageOptions parsePageOptions(const std::vector<std::string>& rest) {
  PageOptions options;
  std::vector<std::string> positional;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& argument = rest[i];
    // The lambda advances i past the value, so the loop does not read that value again as a
    // positional argument. The next argument is taken even when it starts with "--": "--version
    // --against" makes "--against" the version.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= rest.size()) throw UsageError{argument + " needs a value"};
      return rest[++i];
    };
    if (argument == "--version") {
      options.version = value();
    } else if (argument == "--against") {
      options.against = value();
    } else if (argument == "--text-file") {
      options.textFile = value();
    } else if (argument.starts_with("--")) {
      throw UsageError{"unknown option '" + argument + "'"};
    } else {
      positional.push_back(argument);
    }
  }
  // Exactly three positional arguments are needed, the command, the batch id and the page. "edit
  // B1 3 extra" fails here, and so does "edit B1". The message names the first raw argument.
  if (positional.size() != 3) throw UsageError{"batch " + rest.front() + " needs BATCH_ID and PAGE"};
  options.command = positional[0];
  options.batchId = positional[1];
  options.page = positional[2];
  // These checks run after the positionals are read, because the command is only known then.
  if (options.command == "edit" && !options.textFile) throw UsageError{"batch edit needs --text-file FILE"};
  if (options.command == "diff" && !options.against) throw UsageError{"batch diff needs --against VERSION"};
  return options;
}

// The page with that id, else the page with that number (from 1) in display order.
storage::TranscriptionRecord findPage(const storage::LoadedBatch& batch, const std::string& page) {
  // A match by id is tried before the number, so a page whose id is "2" wins over the second page
  // in display order.
  for (const auto& record : batch.transcriptions) {
    if (record.fileId == page) return record;
  }
  std::size_t number = 0;
  // The whole string must be digits. "3a" stops at 'a' and fails the end check, and "+3" and " 3"
  // fail to parse. "0" and any number above the page count fall through to the error.
  const auto [end, error] = std::from_chars(page.data(), page.data() + page.size(), number);
  if (error == std::errc() && end == page.data() + page.size() && number >= 1 && number <= batch.transcriptions.size()) {
    return batch.transcriptions[number - 1];
  }
  throw util::Error(util::ErrorKind::Invalid, "Page " + page + " not found in batch " + batch.manifest.id);
}

storage::LoadedBatch loadBatchOrFail(const fs::path& workingFolder, const std::string& batchId) {
  // An empty result from loadBatch becomes an Invalid error naming the batch id.
  auto batch = storage::loadBatch(workingFolder, batchId);
  if (!batch) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
  return std::move(*batch);
}

// A version's summary for the JSON page line, without its text. The cost key is present only when
// the version has a cost.
Json versionLine(const storage::VersionRecord& version) {
  Json line{{"versionId", version.versionId}, {"model", version.model}, {"provider", version.provider},
            {"timestamp", version.timestamp}};
  if (version.cost) line["cost"] = *version.cost;
  return line;
}

int showPage(const VerbArguments& arguments, const fs::path& batchFolder, const storage::TranscriptionRecord& record,
             const PageOptions& options) {
  std::optional<storage::VersionRecord> version;
  // When isPrimary rejects the --version value, that saved version is looked up, and its text
  // replaces the page's own transcription in plain output.
  if (!review::isPrimary(options.version)) version = review::findVersion(batchFolder, record.fileId, *options.version);
  if (!arguments.common.json) {
    // Plain output is only the page text, so it can be fed back to batch edit.
    printLine(version ? version->transcription : record.transcription);
    return kExitSuccess;
  }
  // The record goes through its JSON conversion, and the thumbnail is dropped from it. The
  // versions array lists every saved version of the page, whichever one was chosen.
  Json page = record;
  page.erase("thumbnail");
  Json versions = Json::array();
  for (const auto& each : storage::listVersions(batchFolder, record.fileId)) versions.push_back(versionLine(each));
  Json line{{"type", "page"}, {"batchId", options.batchId}, {"page", page}, {"versions", versions}};
  // The full chosen version record is added only when --version picked a saved version.
  if (version) line["version"] = *version;
  printJsonLine(line);
  return kExitSuccess;
}

std::string readTextFile(const std::string& name) {
  std::string text;
  // The name "-" reads the whole of standard input.
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Binary mode keeps "\r\n" as it is, so the strip below can see it.
    std::ifstream file(name, std::ios::binary);
    if (!file) throw util::Error(util::ErrorKind::Io, "Could not read " + name);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // `batch page` ends the text with a line break; taking it off again makes the two round-trip.
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

int editPage(const VerbArguments& arguments, const fs::path& batchFolder, const storage::TranscriptionRecord& record,
             const PageOptions& options) {
  review::PageSave save;
  save.pageId = record.fileId;
  // The raw --version value is passed to savePage unchanged. When it is empty, the request carries
  // no version id.
  save.versionId = options.version;
  save.text = readTextFile(*options.textFile);
  const review::SavedPage saved = review::savePage(batchFolder, save);
  if (!arguments.common.json) {
    printLine(saved.message);
    return kExitSuccess;
  }
  Json line{{"type", "saved"}, {"batchId", options.batchId}, {"pageId", record.fileId}, {"message", saved.message}};
  // The versionId key appears only when savePage reports a version.
  if (saved.version) line["versionId"] = saved.version->versionId;
  printJsonLine(line);
  return kExitSuccess;
}

// [-gone-] and {+come+} inline, as word diffs are usually written.
std::string inlineDiff(const std::vector<review::DiffEntry>& entries) {
  std::string out;
  for (const review::DiffEntry& entry : entries) {
    // Equal runs are copied from the left text as they stand.
    if (entry.kind == review::DiffKind::Equal) {
      out += entry.left;
      continue;
    }
    // Any kind other than Equal, Inserted and Deleted writes both sides. For example, left "cat"
    // and right "dog" become "[-cat-]{+dog+}".
    if (entry.kind != review::DiffKind::Inserted) out += "[-" + entry.left + "-]";
    if (entry.kind != review::DiffKind::Deleted) out += "{+" + entry.right + "+}";
  }
  return out;
}

int diffPage(const VerbArguments& arguments, const fs::path& batchFolder, const storage::TranscriptionRecord& record,
             const PageOptions& options) {
  // The left side is the page's primary transcription unless --version names a saved version.
  std::string leftText = record.transcription, leftModel = record.model;
  if (!review::isPrimary(options.version)) {
    const auto version = review::findVersion(batchFolder, record.fileId, *options.version);
    leftText = version.transcription;
    leftModel = version.model;
  }
  // The right side starts from the primary text with id "primary". The --against lookup then
  // replaces it, using the saved version's own id.
  std::string rightText = record.transcription, rightModel = record.model, rightId = "primary";
  if (!review::isPrimary(options.against)) {
    const auto against = review::findVersion(batchFolder, record.fileId, *options.against);
    rightText = against.transcription;
    rightModel = against.model;
    rightId = against.versionId;
  }
  const auto entries = review::diffWords(leftText, rightText);
  if (!arguments.common.json) {
    printLine(inlineDiff(entries));
    return kExitSuccess;
  }
  // The left versionId repeats the raw --version value, or "primary" when the flag is absent.
  printJsonLine({{"type", "diff"},
                 {"batchId", options.batchId},
                 {"pageId", record.fileId},
                 {"left", {{"versionId", options.version.value_or("primary")}, {"model", leftModel}}},
                 {"right", {{"versionId", rightId}, {"model", rightModel}}},
                 {"changes", review::diffToJson(entries, false)}});
  return kExitSuccess;
}

}  // namespace

int runBatchPage(const VerbArguments& arguments) {
  // Arguments are parsed before the disk is touched, so usage errors come before any missing-batch
  // error.
  const PageOptions options = parsePageOptions(arguments.rest);
  const fs::path workingFolder = resolveWorkingFolder(arguments.common);
  // The batch is loaded only to resolve PAGE into a record. The versions are read through
  // batchFolder.
  const storage::LoadedBatch batch = loadBatchOrFail(workingFolder, options.batchId);
  const storage::TranscriptionRecord record = findPage(batch, options.page);
  const fs::path batchFolder = storage::batchFolder(workingFolder, options.batchId);
  if (options.command == "edit") return editPage(arguments, batchFolder, record, options);
  if (options.command == "diff") return diffPage(arguments, batchFolder, record, options);
  // Any command other than edit or diff shows the page.
  return showPage(arguments, batchFolder, record, options);
}

}  // namespace quillmark::cli
