#pragma once
// What the `library` commands share: the Library of the working folder, a library named by id
// or name, a file named by its path inside the library, and --page.

#include "cli/flags.hpp"
#include "cli/library_printer.hpp"
#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::cli {

inline constexpr int kMaxPageNumber = 1'000'000;

library::LibraryContext libraryContext(const CommonOptions& common, library::LibraryLog log = stderrLog());

// The library whose id or name is `key`. Throws util::Error (Invalid) "No library "{key}"".
library::LibraryFolder findLibrary(const library::LibraryContext& context, const std::string& key);

// FILE as the library names it: a path inside the library folder (absolute or from here), else
// the path relative to the library root as it is written.
std::string relativePathOf(const std::filesystem::path& root, const std::string& file);

// A PDF of a registered library, named on the command line by LIB and FILE.
struct NamedLibraryFile {
  library::LibraryContext context;
  library::LibraryFolder library;
  std::filesystem::path root;  // readable now
  std::string relativePath;
};

// Throws util::Error (Invalid) for an unknown library or one whose folder cannot be read.
NamedLibraryFile namedLibraryFile(const CommonOptions& common, const std::string& key, const std::string& file);

// The operands, exactly as many as `names` ("LIB", "FILE"); UsageError otherwise.
std::vector<std::string> takeOperands(const std::string& command, std::vector<std::string> operands,
                                      const std::vector<std::string>& names);

// --page N, a page number from 1.
template <typename Options>
Flag<Options> pageFlag(int Options::*member, const std::string& help, bool required = false) {
  return {"--page", "N", help,
          [member](Options& options, const std::string& value) {
            options.*member = wholeNumber("--page", value, 1, kMaxPageNumber);
          },
          "", false, required};
}

// The commands that work on one page of a library file (verb_library_pages.cpp).
Verb librarySplitVerb();
Verb libraryCleanupVerb();
Verb libraryCleanupsVerb();
// Batch clean-up of whole folders and its provider jobs (verb_library_cleanup_batch.cpp).
Verb libraryCleanupBatchVerb();
Verb libraryCleanupJobsVerb();
// quillmark-cli library search (verb_library_search.cpp).
Verb librarySearchVerb();

// Changing a library PDF and taking pieces out of it (verb_library_writeback.cpp).
Verb libraryWriteBackVerb();
Verb libraryRestoreVerb();
Verb libraryPageXmlVerb();
Verb libraryClipVerb();

}  // namespace quillmark::cli
