#pragma once
// What bridge handlers may ask of the running host. Implemented by the Application; every
// call may come from a worker thread and is carried out on Qt's main thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillmark::host {

class HostServices {
public:
  virtual ~HostServices() = default;

  // Sends {name, payload} to the window with that label, or to every window when none given.
  virtual void emitEvent(const std::optional<std::string>& windowLabel, const std::string& name,
                         const nlohmann::json& payload) = 0;
};

}  // namespace quillmark::host
