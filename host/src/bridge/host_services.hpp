#pragma once
// What bridge handlers may ask of the running host. Implemented by the Application; every
// member may be called from a worker thread and carries out window work on Qt's main thread.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::host {

// A question with its own title and two buttons, shown with the information icon.
struct ChoiceQuestion {
  std::string title;
  std::string message;
  std::string acceptText;
  std::string rejectText;
};

class HostServices {
public:
  virtual ~HostServices() = default;

  // Sends {name, payload} to the window with that label, or to every window when none given.
  virtual void emitEvent(const std::optional<std::string>& windowLabel, const std::string& name,
                         const nlohmann::json& payload) = 0;

  // Sends {name, payload} to every window except the one with that label.
  virtual void emitEventToOthers(const std::string& windowLabel, const std::string& name,
                                 const nlohmann::json& payload) = 0;

  // Shows the folder picker for that window and waits for the answer: the path, or nullopt
  // when cancelled. Worker threads only (it blocks until the user answers).
  virtual std::optional<std::string> pickFolder(const std::string& windowLabel,
                                                const std::string& title,
                                                const std::string& startIn) = 0;

  // Performs a menu action ("new-window", "close-window", "zoom-in", ...) as that window's menu
  // would. Returns at once.
  virtual void performMenuAction(const std::string& windowLabel, const std::string& id) = 0;

  // Stores the theme for new windows' frames (only "system", "light", "dark").
  virtual void rememberTheme(const std::string& theme) = 0;

  // Gives that window's frame and menu the theme; "system" follows the system again.
  virtual void setWindowTheme(const std::string& windowLabel, const std::string& theme) = 0;

  // Opens an outside address with the system's default handler.
  virtual void openExternal(const std::string& url) = 0;

  // Hands a finished file (an export) to the user as a download: moved (or copied, across file
  // systems, from disk without holding it in memory) under a free name into the save folder and
  // announced to every window with "qm:saved". When there is nowhere to save, asks on that
  // window for a folder, which becomes the save folder. Worker threads only. Returns the path
  // written; throws util::Error (Io, or Cancelled when no folder was chosen).
  virtual std::filesystem::path saveFinishedFile(const std::string& windowLabel, const std::string& proposedName,
                                                 const std::filesystem::path& finishedFile);

  // Asks `question` as a native dialog on that window and waits for the answer: true when the
  // user chose the accepting button. Worker threads only. End-to-end tests answer it through
  // the question answers (host/README.md).
  virtual bool askChoice(const std::string& windowLabel, const ChoiceQuestion& question);

  // Shows an error message dialog on that window; returns at once.
  virtual void showError(const std::string& windowLabel, const std::string& title,
                         const std::string& message);

  // Ends this process and starts `program` in its place, with no close questions: the caller
  // has made sure nothing is lost. Returns at once; the restart happens on the main thread.
  virtual void restartInto(const std::string& program);

  // A read-only description of every open window (label, size, zoom, menu) for end-to-end
  // tests. Waits for the main thread.
  virtual nlohmann::json describeWindows() = 0;
};

}  // namespace quillmark::host
