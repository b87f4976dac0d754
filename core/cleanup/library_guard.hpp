#pragma once
// The library's lock and its discarded marker, as clean-ups see them: every save, delete and
// request start runs under the lock and first asks whether the library was removed together
// with its clean-ups, so that a removal can never interleave with a write.

#include <functional>

namespace quillmark::cleanup {

class LibraryGuard {
public:
  virtual ~LibraryGuard() = default;
  // Holds the library's lock while `work` runs, telling it whether the library was removed
  // with its clean-ups. Thread-safe; throws what taking the lock or reading the marker throws.
  virtual void underLock(const std::function<void(bool removed)>& work) = 0;

  // Whether the library was removed with its clean-ups, read under the lock and released.
  bool isRemoved() {
    bool removed = false;
    underLock([&removed](bool marker) { removed = marker; });
    return removed;
  }
};

}  // namespace quillmark::cleanup
