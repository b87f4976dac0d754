import type { HelpTopic } from "../types";
import { code, list, p, section, see, strong, table, tip, warn } from "./build";

export const settings: HelpTopic = {
  id: "settings",
  title: "Settings reference",
  group: "Reference",
  contentType: "reference",
  keywords: ["settings", "preferences", "working folder", "working directory", "theme", "dark mode", "storage", "clear", "reset", "defaults"],
  summary: [
    "Settings has five tabs. Every change is saved at once and reaches your other Quillmark windows; there is nothing to save or cancel.",
  ],
  sections: [
    section(
      "models",
      "Models",
      p("Pick a provider in the row at the top to edit its settings. The provider used for transcription has a check mark; it is chosen on the New page."),
      table(
        ["Setting", "What it does"],
        [[strong("API Key")], ["Your key for this provider, kept in the system keyring. Show reveals it."]],
        [[strong("Primary Model")], ["The model, temperature, maximum length of a reply, prompt and any custom parameters."]],
        [
          [strong("Custom Parameters")],
          [
            "Extra fields sent with every transcription request, such as top_k. A value true or false is sent as true or false, a decimal number (0.5, 40, 1e-3) as a number, anything else as text. Each name can be used once.",
          ],
        ],
        [[strong("Fallback Model")], ["Optional: a second model for pages the primary keeps failing on, with its own prompt."]],
        [[strong("Reset to Defaults")], ["Returns this provider to its defaults, and removes its API key too."]],
      ),
      p(
        "For ",
        strong("Local Models"),
        " the tab asks for the server address instead of a key. See ",
        see("Models, providers, and prompts", "models-providers"),
        ".",
      ),
    ),
    section(
      "library",
      "Library",
      list(
        [strong("Auto-sort search results by filename"), ": keeps Library results in file-name order as they arrive. Turn it off for very large result sets."],
        [
          strong("Cleanup prompt"),
          ": the instruction sent with every page cleaned by AI. ",
          code("{OCR_TEXT}"),
          " is replaced by the page's OCR text.",
        ],
      ),
    ),
    section(
      "storage",
      "Storage",
      p(
        "The ",
        strong("working folder"),
        " (working directory) is where Quillmark keeps everything it makes: a folder for each batch with one file per page, the versions of each page, and the Library's list of folders and groups. Choose it once; keep it somewhere that is backed up.",
      ),
      list(
        [strong("Change Folder"), " uses another folder from now on. Batches already saved stay in the old folder; nothing is moved."],
        [strong("Disconnect"), " forgets the folder without touching any file. Quillmark then asks for a folder before it can save a batch."],
        [strong("Storage Usage"), " shows how many batches there are and how much space they take."],
      ),
      warn(
        strong("Clear older than 30 days"),
        " deletes finished batches more than 30 days old, and ",
        strong("Clear all"),
        " every finished batch. Batches still running, paused, waiting at the provider or with failed pages are kept. Deleted batches cannot be recovered.",
      ),
      tip(
        "Where else Quillmark keeps things on this computer: run ",
        code("quillmark-cli paths"),
        ", or see ",
        see("What stays on your computer", "privacy", "what-stays"),
        ".",
      ),
    ),
    section(
      "exports",
      "Exports",
      table(
        ["Setting", "Choices"],
        [[strong("Page Size")], ["Letter (8.5×11) or A4"]],
        [[strong("Font Size")], ["Small (10pt), Medium (12pt) or Large (14pt)"]],
        [[strong("Font Family")], ["Sans Serif (Helvetica) or Serif (Times)"]],
        [[strong("PAGE XML")], ["Record where each line is on the page (see ", see("Line positions", "exporting", "line-positions"), ")"]],
      ),
    ),
    section(
      "system",
      "System",
      list(
        [strong("User Interface"), ": system, light or dark. System follows your desktop's setting and changes with it."],
        [strong("Model Updates"), ": the version of the model list and when it was last checked; Check for Updates checks now."],
      ),
      p("The version of Quillmark is shown at the bottom of every tab, with a link to the privacy policy."),
    ),
  ],
  nextSteps: [{ topicId: "privacy", label: "Privacy", description: "What is kept where, and what is sent." }],
};
