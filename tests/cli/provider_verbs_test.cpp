// transcribe-page and cleanup-text run as a user runs them, against a fake provider.

#include "core/util/base64.hpp"
#include "tests/support/fake_providers.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>

#include <sys/stat.h>

namespace quillmark::cli {
namespace {

using testing::runProcess;

// Each test gets its own fake provider server and two temporary folders, one for input files and
// one used as HOME. The CLI runs as a separate process, so exit status, stdout and stderr are seen
// as a user sees them.
class ProviderVerbs : public ::testing::Test {
protected:
  // The OpenAI and Anthropic endpoints both point at the same fake server, so whichever provider a
  // test names, its requests land there and can be read back with requests(). Under the XDG base
  // directory rules, an empty XDG_DATA_HOME or XDG_CONFIG_HOME falls back to paths under HOME.
  std::vector<std::pair<std::string, std::string>> environment() const {
    // A home of its own, so the settings are the defaults and no real database is touched.
    return {{"HOME", home.path().string()},
            {"XDG_DATA_HOME", ""},
            {"XDG_CONFIG_HOME", ""},
            {"QUILLMARK_ENDPOINT_OPENAI", fake.baseUrl()},
            {"QUILLMARK_ENDPOINT_ANTHROPIC", fake.baseUrl()},
            {"QUILLMARK_API_KEY", "sk-test"}};
  }
  // Writes the bytes verbatim into the input folder and returns the full path; a second call with
  // the same name overwrites the file.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  }
  // Builds a real 8×8 white PNG with OpenCV, so the CLI receives a decodable image and not just a
  // .png name.
  std::string pngPage() const {
    std::vector<uchar> png;
    cv::imencode(".png", cv::Mat(8, 8, CV_8UC3, cv::Scalar(255, 255, 255)), png);
    return write("page.png", std::string(png.begin(), png.end()));
  }

  testing::FakeProviderServer fake;
  testing::TempFolder folder;
  testing::TempFolder home;
};

TEST_F(ProviderVerbs, TranscribePageSendsAPngAsJpegAndPrintsTheText) {
  // One scripted reply, with 1000 prompt tokens and 500 completion tokens; the reply's
  // "Transcription:" label is expected to be stripped from what is printed.
  fake.script({testing::chatCompletionReply("Transcription:\nDear Sir,", "stop",
                                            {{"prompt_tokens", 1000}, {"completion_tokens", 500}})});
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"transcribe-page", pngPage(), "--provider", "openai", "--model", "gpt-5.4"},
                                 environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Dear Sir,\n");
  // The cost agrees with the catalogue prices for gpt-5.4, which are 2.5 for input and 15 for
  // output per million tokens: 1000 × 2.5 / 1e6 + 500 × 15 / 1e6 = 0.0025 + 0.0075 = 0.01. It is
  // printed with six decimals on stderr, which leaves stdout for the text alone.
  EXPECT_NE(result.err.find("cost $0.010000, finish reason stop"), std::string::npos) << result.err;
  const auto request = fake.requests().at(0);
  EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
  // The image goes in the second part of the first message, after the text prompt, as a data URL.
  const std::string url = request.json()["messages"][0]["content"][1]["image_url"]["url"];
  const std::string prefix = "data:image/jpeg;base64,";
  ASSERT_EQ(url.rfind(prefix, 0), 0u);
  // Decodes the payload and also checks its leading bytes, so a PNG that was only relabelled as
  // JPEG in the URL would still fail.
  EXPECT_EQ(util::base64Decode(url.substr(prefix.size())).rfind("\xFF\xD8\xFF", 0), 0u);
}

TEST_F(ProviderVerbs, TranscribePageJsonAndAPromptFile) {
  // An Anthropic-style reply whose stop reason is max_tokens. No --model is given, so the printed
  // model is the CLI's default for Anthropic.
  fake.script({testing::anthropicReply("Text", "max_tokens")});
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"transcribe-page", pngPage(), "--provider", "anthropic",
                                  "--prompt-file", write("prompt.txt", "Read this."), "--json"},
                                 environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // With --json the record is a single line. A max_tokens stop is reported as stoppedEarly
  // "limit", and usedFallback stays false because no fallback was asked for.
  EXPECT_EQ(result.out, R"({"text":"Text","model":"claude-sonnet-5.5","finishReason":"max_tokens","stoppedEarly":"limit","usedFallback":false})"
                        "\n");
  // The prompt file's contents replace the prompt and travel as the first content part.
  EXPECT_EQ(fake.requests().at(0).json()["messages"][0]["content"][0]["text"], "Read this.");
}

TEST_F(ProviderVerbs, FailuresPrintTheProviderMessageAndExitOne) {
  // Only one reply is scripted; the later calls in this test are expected to fail before any
  // request would be sent.
  fake.script({testing::errorReply(401, "bad key")});
  const auto refused = runProcess(QUILLMARK_CLI_PATH,
                                  {"cleanup-text", write("page.txt", "Tbe text"), "--provider", "openai"},
                                  environment());
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.err.find("OpenAI did not accept the API key. Check the key in Settings."),
            std::string::npos)
      << refused.err;
  // The rejected key must not appear in the error text.
  EXPECT_EQ(refused.err.find("sk-test"), std::string::npos);

  const auto notAnImage = runProcess(QUILLMARK_CLI_PATH,
                                     {"transcribe-page", write("notes.txt", "text"), "--provider", "openai"},
                                     environment());
  EXPECT_EQ(notAnImage.exitStatus, 1);
  EXPECT_NE(notAnImage.err.find("not a JPEG or PNG image"), std::string::npos) << notAnImage.err;

  // An unknown provider is a usage error with exit 2, unlike the runtime failures above, which
  // exit 1.
  const auto unknown = runProcess(QUILLMARK_CLI_PATH, {"cleanup-text", "x.txt", "--provider", "mistral"},
                                  environment());
  EXPECT_EQ(unknown.exitStatus, 2);
}

// Regression: a pipe given as a page made these verbs wait for a writer forever.
TEST_F(ProviderVerbs, APipeIsRefusedByNameInsteadOfWaitedOn) {
  // Each name becomes a FIFO. Opening one for reading blocks until some writer opens it, so every
  // command must check the file type before it reads. There are two names because render takes a
  // PDF and the other verbs take an image.
  for (const char* name : {"pipe.png", "pipe.pdf"}) ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
  const std::string png = (folder / "pipe.png").string();
  const std::vector<std::vector<std::string>> commands = {
      {"transcribe-page", png, "--provider", "openai"},
      {"ocr", png},
      {"prepare", png, "--out", (folder / "out.jpg").string()},
      {"render", (folder / "pipe.pdf").string(), "--out", folder.path().string()}};
  // Covers four verbs that take a page path; each must fail with exit 1 and the same wording, and
  // command[0] labels any failure.
  for (const auto& command : commands) {
    const auto result = runProcess(QUILLMARK_CLI_PATH, command, environment());
    EXPECT_EQ(result.exitStatus, 1) << command[0];
    EXPECT_NE(result.err.find(" is not a regular file"), std::string::npos) << command[0] << ": " << result.err;
  }
}

TEST_F(ProviderVerbs, ControlCharactersOfAFileNameReachTheTerminalEscaped) {
  // The file name carries an ESC byte and a BEL byte. The content is not an image, so the run
  // fails and prints the name.
  const std::string name = write("scan\x1b]2;owned\x07.png", "not an image");
  const auto result = runProcess(QUILLMARK_CLI_PATH, {"transcribe-page", name, "--provider", "openai"}, environment());
  EXPECT_EQ(result.exitStatus, 1);
  // No raw ESC byte may reach stderr; the control bytes must appear as the literal text \x1B and
  // \x07 instead.
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("scan\\x1B]2;owned\\x07.png"), std::string::npos) << result.err;
}

TEST_F(ProviderVerbs, WithoutACredentialStoreTheKeyCanComeFromTheEnvironment) {
  // environment() ends with the API key entry, so back() blanks the key.
  auto environment = this->environment();
  environment.back() = {"QUILLMARK_API_KEY", ""};
  // Points the session bus at a socket path that never exists. The credential store then cannot be
  // reached, and the key has nowhere to come from.
  environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
  const auto result = runProcess(QUILLMARK_CLI_PATH, {"transcribe-page", pngPage(), "--provider", "openai"}, environment);
  EXPECT_EQ(result.exitStatus, 1);
  // The message names the store failure and points to the environment variable as the way out.
  EXPECT_NE(result.err.find("credential store unavailable: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("pass the key in QUILLMARK_API_KEY instead"), std::string::npos) << result.err;
}

TEST_F(ProviderVerbs, CleanupTextWithAnImageAndJson) {
  fake.script({testing::chatCompletionReply("The text", "stop")});
  // The image is an optional companion to the text, and --json switches the output to a record.
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"cleanup-text", write("page.txt", "Tbe text"), "--provider", "openai",
                                  "--model", "gpt-4o", "--image", pngPage(), "--json"},
                                 environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, R"({"cleanedText":"The text","model":"gpt-4o","provider":"openai"})" "\n");
  const auto content = fake.requests().at(0).json()["messages"][0]["content"];
  // The page text is wrapped between <<< and >>> lines inside the prompt text, not sent bare.
  EXPECT_NE(content[0]["text"].get<std::string>().find("<<<\nTbe text\n>>>"), std::string::npos);
  EXPECT_EQ(content[1]["type"], "image_url");
}

}  // namespace
}  // namespace quillmark::cli
