// quillmark-cli render: a PDF's pages as the JPEG page images a run works from.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/verb.hpp"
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

struct PageRange {
  int first = 1;
  std::optional<int> last;  // to the end when absent
};

struct RenderOptions {
  fs::path pdf;
  fs::path out;
  int dpi = images::kDefaultDpi;
  PageRange pages;
  int jobs = 0;  // 0: one per core
};

int parseNumber(const std::string& text, const char* what, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError{std::string(what) + " must be a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high) + ", not '" + text + "'"};
  }
  return value;
}

// "A-B", "A-" or "A".
PageRange parsePages(const std::string& text) {
  const auto dash = text.find('-');
  constexpr int kMaxPage = 1'000'000;
  PageRange range;
  range.first = parseNumber(text.substr(0, dash), "--pages", 1, kMaxPage);
  if (dash == std::string::npos) {
    range.last = range.first;
  } else if (dash + 1 < text.size()) {
    range.last = parseNumber(text.substr(dash + 1), "--pages", range.first, kMaxPage);
  }
  return range;
}

RenderOptions parseOptions(const std::vector<std::string>& rest) {
  RenderOptions options;
  std::optional<fs::path> pdf, out;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& argument = rest[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= rest.size()) throw UsageError{argument + " needs a value"};
      return rest[++i];
    };
    if (argument == "--dpi") {
      options.dpi = parseNumber(value(), "--dpi", kMinDpi, kMaxDpi);
    } else if (argument == "--pages") {
      options.pages = parsePages(value());
    } else if (argument == "--jobs") {
      options.jobs = parseNumber(value(), "--jobs", 1, kMaxJobs);
    } else if (argument == "--out") {
      out = value();
    } else if (argument.starts_with("-")) {
      throw UsageError{"unknown option '" + argument + "'"};
    } else if (pdf) {
      throw UsageError{"render takes one PDF"};
    } else {
      pdf = argument;
    }
  }
  if (!pdf) throw UsageError{"render needs a PDF"};
  if (!out) throw UsageError{"render needs --out DIR"};
  options.pdf = *pdf;
  options.out = *out;
  return options;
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
        const fs::path path = options_.out / (options_.pdf.stem().string() + "-page-" +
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

}  // namespace

int runRender(const VerbArguments& arguments) {
  const InterruptStop interrupt;  // before the workers start, so they inherit its signal mask
  const RenderOptions options = parseOptions(arguments.rest);
  images::PdfDocument first = images::PdfDocument::open(options.pdf, interrupt.token());
  const int count = first.pageCount();
  if (options.pages.first > count) {
    throw util::Error(util::ErrorKind::Invalid,
                      first.fileName() + " has no page " + std::to_string(options.pages.first));
  }
  const int last = std::min(count, options.pages.last.value_or(count));
  fs::create_directories(options.out);
  const int pages = last - options.pages.first + 1;
  const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int jobs = std::min(pages, options.jobs > 0 ? options.jobs : std::min(hardware, kMaxJobs));
  PageRenderer renderer(options, options.pages.first, last, arguments.common.json, interrupt.token());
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

Verb renderVerb() {
  return {.name = "render",
          .synopsis = "PDF [--dpi N] [--pages A-B] [--jobs N] --out DIR [--json]",
          .summary = "Render a PDF's pages as the JPEG page images a run works from",
          .help = "Writes {name}-page-{n}.jpg into DIR for each page: rendered onto white at\n"
                  "N dpi (default 300), JPEG quality 0.95. A page whose raster would pass 100\n"
                  "megapixels is rendered at the largest resolution within that. --pages takes\n"
                  "A-B, A- or A; --jobs sets how many pages render at once (default: one per\n"
                  "core). One line per page as it is written.\n\n"
                  "Ctrl+C stops after the pages being rendered; pages already written stay.\n\n"
                  "Exit status: 0 success, 1 the PDF could not be opened, 2 usage error,\n"
                  "3 some pages failed, 130 cancelled by Ctrl+C.",
          .run = runRender};
}

}  // namespace quillmark::cli
