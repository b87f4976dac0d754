#pragma once
// The one table of host commands the page can call. A handler turns its JSON arguments into a
// core call and answers JSON; nothing that is not in this table is reachable from the page.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillmark::host {

class HostServices;

// What a handler may know about its caller. `services` is null in tests that need no window.
struct CommandContext {
  std::string windowLabel;
  HostServices* services = nullptr;

  // The app's services; util::Error (Internal) where the table runs without the app (a test of
  // commands that need no window).
  HostServices& requireServices() const;
};

// Handlers run on a worker thread and may throw; the table turns exceptions into replies.
using CommandHandler = std::function<nlohmann::json(const nlohmann::json& args, CommandContext&)>;

struct CommandReply {
  bool ok = false;
  // The reply as JSON text when ok; else the error text, "{Name}Error: {message}" for named
  // errors and the plain message otherwise.
  std::string payload;
};

class CommandTable {
public:
  // Every command of the host, registered by its group.
  static const CommandTable& standard();

  void add(const std::string& name, CommandHandler handler);
  bool contains(const std::string& name) const;

  // Never throws: parses `argsJson` (empty means {}), runs the handler, catches everything.
  CommandReply run(const std::string& name, const std::string& argsJson,
                   CommandContext& context) const;

  // How a group of commands stops the work a window started through it (a run, exports, a
  // search...), which must not outlive the window.
  using WindowEnd = std::function<void(const std::string& windowLabel)>;
  void addWindowEnd(WindowEnd end);
  // Stops all the window's work, in the order the groups registered. Called as the window
  // closes; an end that waits for its work to wind down (the run's) waits here.
  void endWindow(const std::string& windowLabel) const;

private:
  std::map<std::string, CommandHandler> handlers_;
  std::vector<WindowEnd> windowEnds_;
};

// Each group of commands registers itself in its own file.
void addAppCommands(CommandTable& table);
void addWindowCommands(CommandTable& table);
void addTestCommands(CommandTable& table);
void addCredentialCommands(CommandTable& table);
void addSettingsCommands(CommandTable& table);
void addStorageCommands(CommandTable& table);
void addOcrCommands(CommandTable& table);
void addExportCommands(CommandTable& table);
void addImageCommands(CommandTable& table);

}  // namespace quillmark::host
