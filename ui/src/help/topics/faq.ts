import type { HelpTopic } from "../types";
import { code, faq as faqIndex, qa, section, see, strong } from "./build";

export const faq: HelpTopic = {
  id: "faq",
  title: "Frequently asked questions",
  group: "Troubleshooting",
  contentType: "troubleshooting",
  keywords: ["faq", "questions", "answers", "how do i"],
  summary: ["Short answers to the questions we hear most often."],
  sections: [
    section(
      "models",
      "Models and cost",
      faqIndex(
        qa("Which model should I use?", "Start with one of the best-value models at the top of the picker, run ", strong("Test 5 pages"), " on your own documents, and compare two or three models on the same pages. Handwriting differs so much that your own test beats any ranking."),
        qa("How much does a page cost?", "From a fraction of a cent to a few cents, depending on the model and how dense the page is. The Start button shows an estimate before you send anything."),
        qa("Can I use Quillmark without paying a provider?", "Yes, with a model server on your own computer, such as Ollama or LM Studio. See ", see("Run a local model", "models-providers", "local-models"), "."),
        qa("Why is batch mode cheaper?", "Anthropic and Google charge about half for work they may do later, usually within an hour and at most within 24 hours."),
      ),
    ),
    section(
      "working",
      "Transcribing and editing",
      faqIndex(
        qa("Are my original files changed?", "Never. Image adjustments are applied only to the copy that is sent, and transcriptions are saved in your working folder."),
        qa("What happens if Quillmark closes during a batch?", "Every finished page is already saved. When you open Quillmark again the batch waits in the task bar; resume it to send only the missing pages."),
        qa("Can I transcribe languages other than English?", "Yes. The models read many languages and scripts. Name the language in the prompt for the best results."),
        qa("How do I get the text into Transkribus or eScriptorium?", "Export the batch as ", strong("PAGE XML"), ". Switch on line positions first for text placed on the image. See ", see("Line positions for PAGE XML", "exporting", "line-positions"), "."),
      ),
    ),
    section(
      "library-faq",
      "Library",
      faqIndex(
        qa("What kind of PDFs can the Library search?", "PDFs that already carry a text layer, as most digitised newspapers and archive scans do. Scans without text need to be transcribed instead."),
        qa("Does the Library change my PDFs?", "Only when you write cleaned text back into a file, and then a ", code(".bak.pdf"), " copy is kept beside it. Otherwise Quillmark only adds its ", code("QUILLMARK_CACHE"), " folder."),
        qa("Can I keep my library on an external drive?", "Yes. The cache travels with the folder; when the drive is not connected, Quillmark asks for access when you next use the library."),
      ),
    ),
    section(
      "search-faq",
      "Searching and exporting",
      faqIndex(
        qa("What does the tilde (~) do?", "It makes a word tolerant of OCR misreadings and line breaks. ", code("Maloney~"), " also finds Ma1oney and Mal- oney. See ", see("Search operators", "searching", "operators"), "."),
        qa("Where do my exports go?", "Into your Downloads folder, or into the folder you chose with File › Set Save Folder… in the menu bar. See ", see("Saved files", "win-app", "saved-files"), "."),
        qa("Can I script Quillmark?", "Yes. ", code("quillmark-cli"), " runs transcriptions, exports, OCR-tolerant searches and more from a terminal, on the same working folder and keys as the desktop app. Run ", code("quillmark-cli --help"), " for the list."),
      ),
    ),
    section(
      "privacy-faq",
      "Privacy",
      faqIndex(
        qa("Who sees my documents?", "Only the AI provider you choose, and only the pages you send. A local model sends nothing anywhere. See ", see("Privacy", "privacy"), "."),
        qa("Where is my API key stored?", "In your system's keyring (Secret Service), never in a file."),
      ),
    ),
  ],
};
