/*
 * Holds the command handlers and window-end callbacks, builds the standard table once, and runs
 * commands by name. run parses the arguments, calls the handler and turns every exception into an
 * error reply; pageErrorText prefixes unnamed core errors by kind so the page can tell them apart.
 */
#include "host/src/bridge/command_table.hpp"

#include "core/util/error.hpp"

namespace quillmark::host {
namespace {

// A core error without a name of its own reaches the page named by its kind; a cancelled
// operation as the AbortError a user abort is on the page.
std::string pageErrorText(const util::Error& error) {
  // A named error answers with its own bridge text; only unnamed ones get a prefix chosen by kind.
  if (!error.name().empty()) return error.bridgeText();
  switch (error.kind()) {
    case util::ErrorKind::Invalid:
    case util::ErrorKind::Format: return std::string("DataError: ") + error.what();
    case util::ErrorKind::Cancelled: return std::string("AbortError: ") + error.what();
    case util::ErrorKind::Io:
    case util::ErrorKind::Provider:
    // These fall through to the generic OperationError prefix below.
    case util::ErrorKind::Internal: break;
  }
  return std::string("OperationError: ") + error.what();
}

}  // namespace

HostServices& CommandContext::requireServices() const {
  // Handlers call this instead of dereferencing services, so a missing app becomes an error reply
  // rather than a null dereference.
  if (!services) throw util::Error(util::ErrorKind::Internal, "This needs the running app");
  return *services;
}

void addRunCommands(CommandTable& table);  // run_commands.cpp
void addSourceFolderCommands(CommandTable& table);  // source_folder_commands.cpp
void addModelCommands(CommandTable& table);  // model_commands.cpp
void addSettingsScreenCommands(CommandTable& table);  // settings_screen_commands.cpp
void addSearchOperatorCommands(CommandTable& table);  // search_operator_commands.cpp
void addReviewCommands(CommandTable& table);  // review_commands.cpp
void addLibraryCommands(CommandTable& table);  // library_commands.cpp
void addLibrarySearchCommands(CommandTable& table);  // library_search_commands.cpp
void addLibraryPdfCommands(CommandTable& table);  // library_pdf_commands.cpp
void addLibraryBrowseCommands(CommandTable& table);  // library_browse_commands.cpp
void addLibraryViewerCommands(CommandTable& table);  // library_viewer_commands.cpp
void addUpdateCommands(CommandTable& table);  // update_commands.cpp
void addJobCommands(CommandTable& table);  // job_commands.cpp
void addLibraryCleanupBatchCommands(CommandTable& table);  // library_cleanup_batch_commands.cpp
void addTranscriptionsCommands(CommandTable& table);  // transcriptions_commands.cpp
void addQueueCommands(CommandTable& table);  // queue_commands.cpp
void addGroupCommands(CommandTable& table);  // group_commands.cpp

const CommandTable& CommandTable::standard() {
  // The lambda runs once on first use; the language guarantees a single initialisation even when
  // pool threads call this concurrently.
  static const CommandTable table = [] {
    CommandTable built;
    addAppCommands(built);
    addWindowCommands(built);
    addTestCommands(built);
    addCredentialCommands(built);
    addSettingsCommands(built);
    addStorageCommands(built);
    addOcrCommands(built);
    addRunCommands(built);
    addExportCommands(built);
    addSourceFolderCommands(built);
    addImageCommands(built);
    addModelCommands(built);
    addSettingsScreenCommands(built);
    addSearchOperatorCommands(built);
    addReviewCommands(built);
    addLibraryCommands(built);
    addLibrarySearchCommands(built);
    addLibraryPdfCommands(built);
    addLibraryBrowseCommands(built);
    addLibraryViewerCommands(built);
    addUpdateCommands(built);
    addJobCommands(built);
    addLibraryCleanupBatchCommands(built);
    addTranscriptionsCommands(built);
    addQueueCommands(built);
    addGroupCommands(built);
    return built;
  }();
  return table;
}

void CommandTable::add(const std::string& name, CommandHandler handler) {
  // A repeated name replaces the earlier handler, so the group registered later in standard()
  // wins.
  handlers_[name] = std::move(handler);
}

bool CommandTable::contains(const std::string& name) const { return handlers_.count(name) > 0; }

void CommandTable::addWindowEnd(WindowEnd end) { windowEnds_.push_back(std::move(end)); }

void CommandTable::endWindow(const std::string& windowLabel) const {
  // Each end runs in turn on the calling thread.
  for (const WindowEnd& end : windowEnds_) end(windowLabel);
}

CommandReply CommandTable::run(const std::string& name, const std::string& argsJson,
                               CommandContext& context) const {
  const auto handler = handlers_.find(name);
  // Unknown names are refused before the arguments are parsed.
  if (handler == handlers_.end()) return {false, "Unknown command: " + name};
  nlohmann::json args;
  try {
    args = argsJson.empty() ? nlohmann::json::object() : nlohmann::json::parse(argsJson);
  } catch (const nlohmann::json::parse_error&) {
    return {false, "DataError: the arguments of " + name + " are not valid JSON"};
  }
  // Arrays, strings or numbers parse but are refused here, so handlers can look up members by
  // name.
  if (!args.is_object()) return {false, "DataError: the arguments of " + name + " must be an object"};
  try {
    const nlohmann::json reply = handler->second(args, context);
    // Compact dump; invalid UTF-8 is replaced instead of throwing, so the reply stays ok.
    return {true, reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
  } catch (const util::Error& error) {
    return {false, pageErrorText(error)};
  } catch (const nlohmann::json::exception&) {
    // A missing or mistyped argument read through at() or get() lands here; caught before
    // std::exception, which would otherwise take it.
    return {false, "DataError: the arguments of " + name + " are not what it expects"};
  } catch (const std::exception& error) {
    // Any other standard exception answers its bare message, with no name prefix.
    return {false, error.what()};
  }
}

}  // namespace quillmark::host
