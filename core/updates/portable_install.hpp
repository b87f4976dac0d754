#pragma once
// Installing a verified portable archive over the running copy. The archive is unpacked into a
// hidden folder beside the copy and the two folders are exchanged in one atomic rename, so the
// copy's folder always holds a whole Quillmark, old or new. What a crash at each step leaves:
//   Clean, Unpack, Check: the old copy untouched, perhaps a half-filled ".{name}.update" beside
//     it, which the next install removes first;
//   Swap: one atomic exchange, so either copy is complete at the install folder;
//   RemoveOld: the new copy installed, the old one left in ".{name}.update" until the next install.
// Linux keeps the running program's files open, so the running copy carries on until restarted.

#include <filesystem>
#include <functional>

namespace quillmark::updates {

enum class PortableStep { Clean, Unpack, Check, Swap, RemoveOld };

// Called before each step; tests stop the process there.
using PortableStepHook = std::function<void(PortableStep)>;

// Replaces `installFolder` (the folder holding the running executable) with the archive's
// top folder and returns the program to restart. Throws util::Error (Io or Format) whose
// message says the update could not be installed; `installFolder` is untouched then.
std::filesystem::path installPortableUpdate(const std::filesystem::path& archive,
                                            const std::filesystem::path& installFolder,
                                            const PortableStepHook& beforeStep = {});

// The staging folder beside `installFolder`.
std::filesystem::path portableStagingFolder(const std::filesystem::path& installFolder);

}  // namespace quillmark::updates
