import type { HelpTopic } from "../types";
import { p, section, see, strong, table, tip, list } from "./build";

export const welcome: HelpTopic = {
  id: "welcome",
  title: "Welcome to Quillmark",
  group: "Getting started",
  contentType: "concept",
  keywords: ["introduction", "overview", "start", "about", "what is quillmark"],
  summary: [
    "Quillmark turns historical documents into text you can read, search and cite. It sends page images to an AI model you choose, saves every page the moment it comes back, and helps you search large folders of scanned PDFs whose OCR text is full of misreadings.",
  ],
  sections: [
    section(
      "what-it-does",
      "The two ways to work",
      p(
        "Most people use both halves of Quillmark. ",
        strong("Transcription"),
        " is for documents that have no usable text yet: letters, diaries, registers, minutes. You add page images (JPEG or PNG) or scanned PDFs, choose a model, and Quillmark sends each page, with a prompt written for old handwriting and print, to that model. You then check the text beside the page image, correct it, and export it.",
      ),
      p(
        "The ",
        strong("Library"),
        " is for PDFs that already carry OCR text, such as digitised newspapers or record books. You register a folder once; Quillmark reads the text of every page and lets you search it with a search language made for noisy OCR, read the pages with the matches highlighted, and have an AI model clean up the worst pages.",
      ),
      table(
        ["", "Transcription", "Library"],
        [["Starts from"], ["Page images or scanned PDFs without text"], ["PDFs with an OCR text layer"]],
        [["Uses AI for"], ["Reading every page"], ["Cleaning up chosen pages"]],
        [["You get"], ["A batch of transcriptions to edit and export"], ["Search results, cleaned text, PAGE XML, clipped articles"]],
      ),
    ),
    section(
      "before-you-start",
      "Before you start",
      list(
        [
          strong("A working folder."),
          " Quillmark keeps every batch, page and version in one folder you choose, for example ",
          { kind: "code", text: "~/Documents/Quillmark" },
          ". You pick it the first time Quillmark starts.",
        ],
        [
          strong("An API key"),
          " from one AI provider: OpenRouter, Google Gemini, OpenAI or Anthropic. OpenRouter gives you many models with one key. If you run a model server on your own computer you need no key at all. See ",
          see("Connect a provider", "models-providers", "api-key"),
          ".",
        ],
        [
          strong("Your documents"),
          " as JPEG, PNG or PDF files in a folder. Quillmark never changes, moves or copies them.",
        ],
      ),
      tip(
        "Providers charge per page, usually a fraction of a cent to a few cents. Quillmark shows an estimate before you start, and a five-page test run tells you the real cost on your own documents.",
      ),
    ),
    section(
      "finding-your-way",
      "The main pages",
      p("The header at the top of the window takes you to the main pages:"),
      table(
        ["Button", "What you do there"],
        [[strong("New")], ["Add documents, choose the provider and models, and start a batch. This is the home page."]],
        [[strong("My Transcriptions")], ["Every batch you have made: open it in the editor, export it, resume it, rename or delete it, and search all your transcriptions at once."]],
        [[strong("Library")], ["Register folders of OCR'd PDFs, search them, read them and clean them up."]],
        [[strong("Settings")], ["API keys, models and prompts, the working folder, export defaults and the colour theme."]],
        [[strong("Help")], ["This guide. Press Ctrl+K anywhere in the guide to search it."]],
        [[strong("Model Rankings")], ["Opens, in your browser, our comparison of how well each model reads historical documents."]],
      ),
      p(
        "While a batch runs, a task bar along the bottom of every page shows its progress, so you can keep working elsewhere. To work on two things at once, open another window with Ctrl+N (see ",
        see("Windows", "win-app", "windows"),
        ").",
      ),
    ),
  ],
  nextSteps: [
    { topicId: "quick-start", label: "Quick start", description: "Set up Quillmark and run your first batch in a few minutes." },
    { topicId: "library", sectionId: "overview", label: "Library overview", description: "Search folders of OCR'd PDFs that already have text." },
    { topicId: "privacy", label: "Privacy", description: "What stays on your computer and what is sent to a provider." },
  ],
};
