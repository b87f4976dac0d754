// Text recognition for the page: word boxes the line-position feature places text with.

#include "host/src/bridge/command_table.hpp"

#include "core/platform/text_recognition.hpp"

namespace quillmark::host {

void addOcrCommands(CommandTable& table) {
  // ocr_words {jpegBase64} -> [{text, box, line}, ...]. Runs on the calling worker thread;
  // several calls at once each have their own engine.
  table.add("ocr_words", [](const nlohmann::json& args, CommandContext&) {
    const auto words =
        platform::systemTextRecognizer().recognizeBase64(args.at("jpegBase64").get<std::string>());
    return nlohmann::json(platform::wordRecordsToJson(words));
  });
}

}  // namespace quillmark::host
