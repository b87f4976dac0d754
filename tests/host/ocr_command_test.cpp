/*
 * Drives the ocr_words bridge command through the standard command table. One test draws two words
 * in black on a white grayscale page, encodes it as JPEG and then base64, and checks the word
 * records in the reply. The other checks that three inputs each come back as a DataError payload:
 * text that is not base64, base64 of bytes that are no image, and arguments without jpegBase64.
 */
#include "host/src/bridge/command_table.hpp"

#include "core/util/base64.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillmark::host {
namespace {

CommandReply runOcr(const nlohmann::json& args) {
  // The window id is fixed and no host services are passed, so the command must work without them.
  CommandContext context{"win-1", nullptr};
  return CommandTable::standard().run("ocr_words", args.dump(), context);
}

TEST(OcrWordsCommand, AnswersTheWordRecords) {
  cv::Mat page(200, 700, CV_8UC1, cv::Scalar(255));
  cv::putText(page, "vestry minutes", {40, 120}, cv::FONT_HERSHEY_DUPLEX, 1.6, cv::Scalar(0), 3,
              cv::LINE_AA);
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", page, jpeg);
  const auto reply = runOcr({{"jpegBase64", util::base64Encode(std::string(jpeg.begin(), jpeg.end()))}});
  ASSERT_TRUE(reply.ok) << reply.payload;
  const auto words = nlohmann::json::parse(reply.payload);
  ASSERT_EQ(words.size(), 2u) << reply.payload;
  EXPECT_EQ(words[1]["text"], "minutes");
  EXPECT_EQ(words[1]["line"], 0);
  EXPECT_EQ(words[1]["box"].size(), 4u);
}

TEST(OcrWordsCommand, BadImagesAndArgumentsAreDataErrors) {
  EXPECT_EQ(runOcr({{"jpegBase64", "not base64!"}}).payload,
            "DataError: the page image could not be read");
  EXPECT_EQ(runOcr({{"jpegBase64", util::base64Encode("no picture")}}).payload,
            "DataError: the page image could not be read");
  EXPECT_EQ(runOcr(nlohmann::json::object()).payload,
            "DataError: the arguments of ocr_words are not what it expects");
}

}  // namespace
}  // namespace quillmark::host
