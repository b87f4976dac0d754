// Batch folders as a crash, another program or a damaged disk may leave them: the input is a
// manifest, a page record and a version record, separated by zero bytes, written into a
// working folder that every reader of batches then reads. Reading may report damage in the
// system's words; it never crashes or lets a library exception through.

#include "fuzz_input.hpp"

#include "core/storage/batch_list.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_texts.hpp"
#include "core/storage/versions.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace quillmark;

namespace {

const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() / ("quillmark-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string_view nextPart(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::bytesOf(data, size);
  const std::filesystem::path workingFolder = scratchFolder() / "wf";
  std::filesystem::remove_all(workingFolder);
  const std::filesystem::path batch = storage::batchFolder(workingFolder, "b1");
  writeFile(batch / storage::kManifestFileName, nextPart(input));
  writeFile(storage::transcriptionFile(batch, "p1"), nextPart(input));
  writeFile(storage::versionFile(batch, "p1", "v1"), nextPart(input));

  fuzz::expectOwnErrors("manifest", [&] { storage::readManifest(workingFolder, "b1"); });
  fuzz::expectOwnErrors("batch list", [&] { storage::listAllBatches(workingFolder); });
  fuzz::expectOwnErrors("batch", [&] { storage::loadBatch(workingFolder, "b1"); });
  fuzz::expectOwnErrors("page texts", [&] { storage::loadPageTexts(batch); });
  fuzz::expectOwnErrors("versions", [&] { storage::listVersions(batch, "p1"); });
  return 0;
}
