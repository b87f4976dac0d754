#include "host/src/app/diagnostics_sink.hpp"

#include "core/util/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace quillmark::host {

void installDiagnosticsSink() {
  util::setLogSink([](const util::Diagnostic& diagnostic) {
    static std::mutex lock;  // bridge commands and runs log from many threads
    const std::string line = diagnostic.text() + "\n";
    std::lock_guard guard(lock);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  });
}

}  // namespace quillmark::host
