/*
 * Reads the update host's JSON description into an UpdateDescription without ever throwing. Fields
 * of the wrong type read as empty text, and a package is kept only when both its url and its
 * signature are non-empty text.
 */
#include "core/updates/update_description.hpp"

#include <nlohmann/json.hpp>

namespace quillmark::updates {
namespace {

using Json = nlohmann::json;

// A missing key or a value that is not a string gives an empty string rather than an error.
std::string textOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<UpdatePackage> packageOf(const Json& packages, const char* kind) {
  const auto found = packages.find(kind);
  if (found == packages.end() || !found->is_object()) return std::nullopt;
  UpdatePackage package{textOf(*found, "url"), textOf(*found, "signature")};
  // A package with only one of the two fields is dropped, so the installer later reports that no
  // package fits this installation.
  if (package.url.empty() || package.signature.empty()) return std::nullopt;
  return package;
}

}  // namespace

std::optional<UpdateDescription> parseUpdateDescription(std::string_view text) {
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // returns nullopt below.
  const Json root = Json::parse(text, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  UpdateDescription description;
  description.version = textOf(root, "version");
  if (description.version.empty()) return std::nullopt;
  description.date = textOf(root, "date");
  description.notes = textOf(root, "notes");
  const auto packages = root.find("packages");
  // A missing or non-object "packages" leaves both packages empty while the version and notes stay
  // usable.
  if (packages != root.end() && packages->is_object()) {
    description.debian = packageOf(*packages, "debian");
    description.portable = packageOf(*packages, "portable");
  }
  return description;
}

}  // namespace quillmark::updates
