// The library browser's listing and the viewer's page, timed inside one process as the desktop
// app runs them (bench/viewer/run.py drives it and times the baselines beside it).
//
//   quillmark-viewer-bench list LIBRARY_ROOT SUBPATH WORKING_FOLDER LIBRARY_ID [REPEATS]
//     one line per listing: "list {first rows ms} {files listed ms} {page counts ms} {files}"
//     (the first listing is cold: the index and the cached texts are read for the first time
//     in this process)
//   quillmark-viewer-bench page PDF PAGE [REPEATS]
//     one line per page drawn: "page {ms} {width} {height} {jpeg bytes}"

#include "core/library/search_index.hpp"
#include "core/viewer/browse_folder.hpp"
#include "core/viewer/page_image.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using quillmark::viewer::BrowseRequest;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int list(const std::string& root, const std::string& subpath, const std::string& working, const std::string& id, int repeats) {
  for (int run = 0; run < repeats; ++run) {
    BrowseRequest request{root, subpath, {working, id, root}, {}, std::nullopt};
    request.index = [&] { return quillmark::library::IndexCache::shared().get(id, root); };
    const auto start = Clock::now();
    double firstRows = -1;
    double filesDone = -1;
    std::int64_t files = 0;
    quillmark::viewer::browseFolder(
        request,
        {[](const auto&) {},
         [&](const auto& batch, std::int64_t found, bool finished) {
           if (firstRows < 0 && !batch.empty()) firstRows = msSince(start);
           if (finished) filesDone = msSince(start);
           files = found;
         },
         [](const auto&, std::int64_t, std::int64_t) {}});
    std::printf("list %.1f %.1f %.1f %lld\n", firstRows, filesDone, msSince(start), static_cast<long long>(files));
  }
  return 0;
}

int page(const std::string& pdf, int number, int repeats) {
  for (int run = 0; run < repeats; ++run) {
    const auto start = Clock::now();
    const auto image = quillmark::viewer::renderViewerPage(pdf, number);
    std::printf("page %.1f %d %d %zu\n", msSince(start), image.width, image.height, image.jpeg.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "list" && argc >= 6) return list(argv[2], argv[3], argv[4], argv[5], argc > 6 ? std::stoi(argv[6]) : 2);
  if (mode == "page" && argc >= 4) return page(argv[2], std::stoi(argv[3]), argc > 4 ? std::stoi(argv[4]) : 3);
  std::fprintf(stderr, "usage: quillmark-viewer-bench list ROOT SUBPATH WORKING ID [REPEATS] | page PDF PAGE [REPEATS]\n");
  return 2;
}
