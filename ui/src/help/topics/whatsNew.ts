import type { HelpTopic } from "../types";
import { code, list, p, section, see, strong } from "./build";

export const whatsNew: HelpTopic = {
  id: "whats-new",
  title: "What\u2019s new",
  group: "Reference",
  contentType: "reference",
  keywords: ["release notes", "changes", "version", "new features", "update"],
  summary: ["What changed in each release, newest first."],
  sections: [
    section(
      "v2026-12-15",
      "Version 2026.12.15",
      p("The first release of Quillmark for Linux, as a desktop app and as ", code("quillmark-cli"), ", on the same engine."),
      list(
        [strong("Transcription"), " of images and PDFs with OpenRouter, Google Gemini, OpenAI, Anthropic or a model server on your own computer, with a cost estimate and a five-page test run."],
        [strong("Prepare Images"), " with Smart Adjust, rotation, straightening, cropping and contrast."],
        [strong("Exports"), " as PDF with or without images, text, CSV and PAGE XML, with line positions from this computer's own text recognition."],
        [strong("The Library"), ": search folders of OCR'd PDFs with a search language that tolerates misreadings."],
        [strong("Several windows"), ", a shared zoom, a save folder for downloads, and API keys in the system keyring."],
        ["This built-in guide, with search. Start at ", see("Welcome to Quillmark", "welcome"), "."],
      ),
    ),
  ],
};
