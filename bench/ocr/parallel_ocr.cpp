// Several pages recognised at once in one process, as a run recognises the pages its workers
// send (each page's line positions on the worker's own thread): one thread a page, each through
// the app's recogniser. Prints each page's words on one line, in the order the pages were given.
// bench/ocr/run compares it with as many tesseract commands started together.
// Usage: quillmark-ocr-parallel IMAGE...

#include "core/platform/file_bytes.hpp"
#include "core/platform/text_recognition.hpp"

#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  using namespace quillmark;
  if (argc < 2) {
    std::cerr << "usage: quillmark-ocr-parallel IMAGE...\n";
    return 2;
  }
  std::vector<std::string> pages(static_cast<size_t>(argc - 1));
  {
    std::vector<std::jthread> workers;
    for (size_t page = 0; page < pages.size(); ++page) {
      workers.emplace_back([&pages, page, path = std::string(argv[page + 1])] {
        try {
          std::string bytes;
          platform::readFileInto(path, bytes);
          for (const platform::WordRecord& word : platform::systemTextRecognizer().recognizeImage(bytes)) {
            pages[page] += word.text + " ";
          }
        } catch (const std::exception& error) {
          std::cerr << path << ": " << error.what() << "\n";
        }
      });
    }
  }
  for (const std::string& words : pages) std::cout << words << "\n";
  return 0;
}
