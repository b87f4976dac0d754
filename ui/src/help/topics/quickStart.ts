import type { HelpTopic } from "../types";
import { before, code, p, section, see, steps, strong, tip } from "./build";

export const quickStart: HelpTopic = {
  id: "quick-start",
  title: "Quick start",
  group: "Getting started",
  contentType: "get-started",
  keywords: ["setup", "first run", "getting started", "begin", "tutorial", "first batch"],
  summary: ["From a fresh start to your first finished transcription in about ten minutes."],
  sections: [
    section(
      "set-up",
      "First-time setup",
      before(["An account with an AI provider, or a model server running on this computer."], ["A few page images or a scanned PDF to try."]),
      steps(
        [
          strong("Choose a working folder."),
          " The first time Quillmark starts it asks for one. Create a folder called ",
          code("Quillmark"),
          " in your Documents and choose it. Every batch you make is saved there.",
        ],
        [
          strong("Get an API key."),
          " On the New page a card walks you through it: pick your provider, open its key page with ",
          strong("Get API Key"),
          ", create a key and copy it.",
        ],
        [
          strong("Paste the key in Settings."),
          " Click ",
          strong("Settings"),
          " in the header, select your provider in the row of providers on the Models tab, and paste the key into ",
          strong("API Key"),
          ". It is stored in your system's keyring, not in a file.",
        ],
      ),
      tip(
        "Not sure which provider to pick? OpenRouter is the simplest start: one key reaches models from many makers. See ",
        see("Setting the active provider", "models-providers", "which-provider"),
        ".",
      ),
    ),
    section(
      "first-batch",
      "Run your first batch",
      steps(
        [
          "Click ",
          strong("New"),
          ". Drop a folder or files onto the drop area, or click it to choose them. The queue lists each document with its number of pages.",
        ],
        ["Choose the provider and one model in the bar above the queue. The Start button shows how many pages you are sending and roughly what it will cost."],
        [
          "For a larger set, click ",
          strong("Test 5 pages"),
          " first. It transcribes the first five pages so you can check the text and see the real cost per page.",
        ],
        [
          "Click ",
          strong("Start"),
          ". Pages are saved in your working folder as they arrive; you can watch them on the progress page or carry on elsewhere.",
        ],
        [
          "When the run ends, give the batch a name, then choose ",
          strong("Edit Transcriptions"),
          " to check the text beside the images, or export it straight away.",
        ],
      ),
      p(
        "Next, read how to ",
        see("prepare faded or crooked scans", "image-preparation", "when-to-prepare"),
        " and how to ",
        see("export a batch", "exporting", "how-to-export"),
        ".",
      ),
    ),
  ],
  nextSteps: [
    { topicId: "transcribing", label: "Transcribing documents", description: "Everything about batches: cost, half-price batch jobs, pausing and resuming." },
    { topicId: "editing", label: "Editing transcriptions", description: "Correct the text beside the page image and compare models." },
    { topicId: "exporting", label: "Exporting", description: "Take your text away as PDF, CSV, plain text or PAGE XML." },
  ],
};
