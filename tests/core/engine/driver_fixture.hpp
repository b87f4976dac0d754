/*
 * Sets up one page for the transcription driver against the fake provider, with each wait recorded
 * instead of slept. RecordedTiming hands out a DriverTiming whose wait stores the milliseconds and
 * returns true at once, and whose random extra is kTestExtra. pageFor fills in a key, primary and
 * fallback models, a blank image, that timing and a warning collector. Both lambdas point back at
 * the RecordedTiming, so it must outlive the page.
 */
#pragma once
// The page driver against a fake provider, with waits recorded instead of slept.

#include "core/engine/transcribe_page.hpp"
#include "core/images/image_codec.hpp"
#include "core/util/base64.hpp"
#include "tests/core/engine/provider_fixture.hpp"

#include <opencv2/core.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace quillmark::engine {

// A fixed 7 ms, so the expected waits are exact sums.
inline constexpr std::chrono::milliseconds kTestExtra{7};

// A small white JPEG page, as the driver is given it.
inline std::string blankPageBase64(int width = 40, int height = 30) {
  const cv::Mat white(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
  return util::base64Encode(images::encodeJpeg(white, 0.9));
}

struct RecordedTiming {
  std::vector<long long> waitsMs;
  std::vector<std::string> warnings;

  DriverTiming timing() {
    return {.wait = [this](std::chrono::milliseconds wait, std::stop_token) {
              waitsMs.push_back(wait.count());
              return true;
            },
            .randomExtra = [] { return kTestExtra; }};
  }
};

inline PageTranscription pageFor(const std::string& provider, const std::string& model,
                                 RecordedTiming& recorded) {
  PageTranscription page;
  page.providerId = provider;
  page.settings.apiKey = "KEY";
  page.settings.primaryModel = sampleSettings(model);
  page.settings.fallbackModel = sampleSettings(model + "-fallback");
  page.settings.fallbackModel.prompt = "FALLBACK PROMPT";
  page.imageBase64 = blankPageBase64();
  page.timing = recorded.timing();
  page.warn = [&recorded](const std::string& text) { recorded.warnings.push_back(text); };
  return page;
}

}  // namespace quillmark::engine
