#pragma once
// The update description the download host serves at "/quillmark/latest.json":
//
//   {"version": "2026.12.20", "date": "2026-12-20", "notes": "What changed",
//    "packages": {"debian":   {"url": "/quillmark/quillmark_2026.12.20_amd64.deb",
//                              "signature": "<the .minisig file's text>"},
//                 "portable": {"url": "...tar.zst", "signature": "..."}}}
//
// A url is a path on the update host or an absolute address (which the HTTP client's
// allow-list still judges). Nothing in it is trusted: an installer is used only when its
// signature verifies against the built-in key.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::updates {

struct UpdatePackage {
  std::string url;
  std::string signature;  // the minisign signature file's text
};

struct UpdateDescription {
  std::string version;
  std::string date;
  std::string notes;
  std::optional<UpdatePackage> debian;
  std::optional<UpdatePackage> portable;
};

// nullopt when the text is not a JSON object with a text `version`; a package entry without
// a text `url` and `signature` counts as absent. Never throws.
std::optional<UpdateDescription> parseUpdateDescription(std::string_view text);

}  // namespace quillmark::updates
