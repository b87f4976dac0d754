#pragma once
// The one table of host commands the page can call. A handler turns its JSON arguments into a
// core call and answers JSON; nothing that is not in this table is reachable from the page.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace quillmark::host {

class HostServices;

// What a handler may know about its caller. `services` is null in tests that need no window.
struct CommandContext {
  std::string windowLabel;
  HostServices* services = nullptr;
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

private:
  std::map<std::string, CommandHandler> handlers_;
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
