// Times splitPage on the pages of a PDF in CPU seconds, stage by stage: reading the page's drawing (words and
// images), drawing the grey analysis picture, the column analysis itself, and the whole split
// with every part drawn and encoded. Prints one line per page with the median of the runs.
// Usage: quillmark-split-bench PDF [RUNS]   (RUNS 0: one whole split only, for peak memory)
//        quillmark-split-bench --peaks N   (the grid search alone over N random peaks)

#include "core/cleanup/column_grid.hpp"
#include "core/cleanup/grey_image.hpp"
#include "core/cleanup/gutter_votes.hpp"
#include "core/cleanup/page_drawing.hpp"
#include "core/cleanup/page_parts.hpp"
#include "core/cleanup/split_page.hpp"
#include "core/images/pdf_document.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace quillmark;

// CPU seconds of this process: on a shared machine the wall clock mostly measures the
// neighbours, while the CPU time is what the work itself costs.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double medianSeconds(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    const double start = cpuSeconds();
    work();
    seconds.push_back(cpuSeconds() - start);
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

cleanup::GreyImage greyOf(images::PdfDocument& document, int page, const images::PageBox& box) {
  const int height = static_cast<int>(cleanup::kGreyImageWidth * box.height / box.width + 0.5);
  return cleanup::greyFromBgr(document.renderPixelsAtSize(page, {cleanup::kGreyImageWidth, height}));
}

void benchPage(images::PdfDocument& document, int page, int runs) {
  cleanup::PageDrawing drawing;
  const double read = medianSeconds(runs, [&] { drawing = cleanup::readPageDrawing(document, page); });
  cleanup::GreyImage grey;
  const double render = medianSeconds(runs, [&] { grey = greyOf(document, page, drawing.page); });
  std::optional<std::vector<cleanup::PagePart>> parts;
  const double analyse = medianSeconds(runs, [&] { parts = cleanup::planPageParts(grey, drawing.words); });
  const double whole = medianSeconds(runs, [&] { cleanup::splitPage(document, page); });
  const cleanup::GutterVotes votes = cleanup::countGutterVotes(grey);
  const auto grid = cleanup::findColumnGrid(votes, cleanup::findGutterPeaks(votes));
  std::printf("page %d: %zu words, %zu peaks, %d columns, %zu parts | read %.3f s, grey %.3f s, analysis %.3f s, "
              "split with parts drawn %.3f s\n",
              page, drawing.words.size(), cleanup::findGutterPeaks(votes).size(), grid ? grid->columns() : 0,
              parts ? parts->size() : 0, read, render, analyse, whole);
}

// The grid search alone, on the worst votes for it: `count` / 2 short runs of equal votes
// spread evenly over the width, each run two peaks (its ends) that nothing outvotes, so that
// every pair at a plausible spacing is followed. Its cost grows with the square of the peaks.
void benchGridSearch(int count, int runs) {
  cleanup::GutterVotes votes{cleanup::kGreyImageWidth, cleanup::Bands(2600),
                             std::vector<int>(cleanup::kGreyImageWidth, 0), {}};
  const int step = std::max(4, 2 * cleanup::kGreyImageWidth / std::max(count, 1));
  for (int x = step; x + 2 < cleanup::kGreyImageWidth; x += step) {
    for (int k = 0; k < 2; ++k) votes.votes[static_cast<size_t>(x + k)] = 12;
  }
  votes.openFraction.assign(cleanup::kBands, std::vector<double>(cleanup::kGreyImageWidth, 0));
  std::vector<int> peaks;
  const double seconds = medianSeconds(runs, [&] {
    peaks = cleanup::findGutterPeaks(votes);
    cleanup::findColumnGrid(votes, peaks);
  });
  std::printf("grid search: %zu peaks %.3f s\n", peaks.size(), seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quillmark-split-bench PDF [RUNS] | --peaks N\n");
    return 2;
  }
  if (std::string(argv[1]) == "--peaks" && argc > 2) {
    benchGridSearch(std::stoi(argv[2]), 5);
    return 0;
  }
  const int runs = argc > 2 ? std::stoi(argv[2]) : 5;
  images::PdfDocument document = images::PdfDocument::open(argv[1]);
  for (int page = 1; page <= document.pageCount(); ++page) {
    if (runs == 0) {
      cleanup::splitPage(document, page);
    } else {
      benchPage(document, page, runs);
    }
  }
  return 0;
}
