// quillmark-cli render: a PDF's pages as the JPEG page images a run works from.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "core/images/pdf_document.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kMinDpi = 18;
constexpr int kMaxDpi = 1200;
constexpr int kMaxJobs = 16;
// Pages at once by default: half the cores, at least one. On two cores (bench/render, 100
// scanned pages of each kind) a second page at once cost 10 to 45 % more CPU per page and 30 to
// 50 MB more memory, and finished sooner only while other work shared the machine.
constexpr int kCoresPerJob = 2;

struct PageRange {
  int first = 1;
  std::optional<int> last;  // to the end when absent
};

struct RenderOptions {
  fs::path pdf;
  std::optional<fs::path> out;
  int dpi = images::kDefaultDpi;
  PageRange pages;
  int jobs = 0;  // 0: half the cores
};

// "A-B", "A-" or "A".
PageRange parsePages(const std::string& text) {
  const auto dash = text.find('-');
  constexpr int kMaxPage = 1'000'000;
  PageRange range;
  range.first = wholeNumber("--pages", text.substr(0, dash), 1, kMaxPage);
  if (dash == std::string::npos) {
    range.last = range.first;
  } else if (dash + 1 < text.size()) {
    range.last = wholeNumber("--pages", text.substr(dash + 1), range.first, kMaxPage);
  }
  return range;
}

void reportPage(const fs::path& path, int pageNumber, images::PageSize size, bool json) {
  if (json) {
    printJsonLine({{"type", "page"}, {"pageNumber", pageNumber}, {"path", path.string()},
                   {"width", size.width}, {"height", size.height}});
  } else {
    printLine("page " + std::to_string(pageNumber) + ": " + path.string() + " (" +
              std::to_string(size.width) + "x" + std::to_string(size.height) + ")");
  }
}

// Pages handed out one at a time to workers that each own a document, so the PDF is parsed
// once per worker and only the pages being worked on are in memory. A stop request ends each
// worker after (or, through MuPDF's cookie, during) its current page; pages are written
// atomically, so even a second Ctrl+C that ends the process at once leaves no half page.
class PageRenderer {
public:
  PageRenderer(const RenderOptions& options, int first, int last, bool json, std::stop_token stop)
      : options_(options), next_(first), last_(last), json_(json), stop_(std::move(stop)) {}

  void work(images::PdfDocument document) {
    for (int page = next_++; page <= last_ && !stop_.stop_requested(); page = next_++) {
      try {
        const images::PageJpeg jpeg = document.renderJpeg(page, options_.dpi, stop_);
        const fs::path path = *options_.out / (options_.pdf.stem().string() + "-page-" +
                                              std::to_string(page) + ".jpg");
        platform::writeFileAtomic(path, jpeg.jpeg);
        reportPage(path, page, jpeg.size, json_);
      } catch (const util::CancelledError&) {
        return;
      } catch (const util::Error& error) {
        printError(options_.pdf.filename().string() + ": " + error.what());
        ++failed_;
      }
    }
  }

  int failed() const { return failed_; }

private:
  const RenderOptions& options_;
  std::atomic<int> next_;
  int last_;
  bool json_;
  std::stop_token stop_;
  std::atomic<int> failed_{0};
};

int runRender(const RenderOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;  // before the workers start, so they inherit its signal mask
  images::PdfDocument first = images::PdfDocument::open(options.pdf, interrupt.token());
  const int count = first.pageCount();
  if (options.pages.first > count) {
    throw util::Error(util::ErrorKind::Invalid,
                      first.fileName() + " has no page " + std::to_string(options.pages.first));
  }
  const int last = std::min(count, options.pages.last.value_or(count));
  fs::create_directories(*options.out);
  const int pages = last - options.pages.first + 1;
  const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int byCores = std::clamp(hardware / kCoresPerJob, 1, kMaxJobs);
  const int jobs = std::min(pages, options.jobs > 0 ? options.jobs : byCores);
  PageRenderer renderer(options, options.pages.first, last, common.json, interrupt.token());
  {
    std::vector<std::jthread> workers;
    for (int job = 1; job < jobs; ++job) {
      workers.emplace_back([&] {
        try {
          renderer.work(images::PdfDocument::open(options.pdf, interrupt.token()));
        } catch (const util::CancelledError&) {
          return;
        } catch (const util::Error& error) {
          printError(error.what());  // the other workers take this one's pages
        }
      });
    }
    renderer.work(std::move(first));
  }
  if (interrupt.interrupted()) return kExitCancelled;
  return renderer.failed() == 0 ? kExitSuccess : kExitSomeFailed;
}

}  // namespace

Verb renderVerb() {
  return makeVerb<RenderOptions>({
      .name = "render",
      .summary = "Render a PDF's pages as the JPEG page images a run works from",
      .operands = "PDF",
      .description = "Writes {name}-page-{n}.jpg into DIR for each page: rendered onto white at\n"
                     "N dpi (default 300), JPEG quality 0.95. A page whose raster would pass 100\n"
                     "megapixels is rendered at the largest resolution within that. One line per page\n"
                     "as it is written.",
      .notes = "Ctrl+C stops after the pages being rendered; pages already written stay.",
      .exitStatus = "Exit status: 0 success, 1 the PDF could not be opened, 2 usage error,\n"
                    "3 some pages failed, 130 cancelled by Ctrl+C.",
      .flags =
          {
              {"--dpi", "N", "the resolution, " + std::to_string(kMinDpi) + " to " + std::to_string(kMaxDpi),
               [](RenderOptions& options, const std::string& value) {
                 options.dpi = wholeNumber("--dpi", value, kMinDpi, kMaxDpi);
               }},
              {"--pages", "A-B", "the pages: A-B, A- or A; default: all",
               [](RenderOptions& options, const std::string& value) { options.pages = parsePages(value); }},
              {"--jobs", "N", "how many pages render at once; default: half the cores, at least one",
               [](RenderOptions& options, const std::string& value) {
                 options.jobs = wholeNumber("--jobs", value, 1, kMaxJobs);
               }},
              {"--out", "DIR", "the folder the page images are written into",
               [](RenderOptions& options, const std::string& value) { options.out = value; }, "", false, true},
          },
      .takeOperands =
          [](RenderOptions& options, std::vector<std::string> operands) {
            if (operands.empty()) throw UsageError{"render needs a PDF"};
            if (operands.size() > 1) throw UsageError{"render takes one PDF"};
            if (!options.out) throw UsageError{"render needs --out DIR"};
            options.pdf = operands[0];
          },
      .run = runRender,
  });
}

}  // namespace quillmark::cli
