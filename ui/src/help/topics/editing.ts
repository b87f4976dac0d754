import type { HelpTopic } from "../types";
import { list, p, section, see, steps, strong, table, tip } from "./build";

export const editing: HelpTopic = {
  id: "editing",
  title: "Editing transcriptions",
  group: "Guides",
  contentType: "how-to",
  keywords: ["editor", "correct", "autosave", "save", "versions", "compare", "reprocess", "primary", "line boxes", "keyboard"],
  summary: [
    "The editor shows each page's image beside its text, so you can check every line against the original, correct it, and compare what different models made of the same page.",
  ],
  sections: [
    section(
      "editor",
      "Work in the editor",
      p(
        "Open a batch from ",
        strong("My Transcriptions"),
        " by clicking its name, or choose ",
        strong("Edit Transcriptions"),
        " when a run ends. The page image is on the left, the text on the right.",
      ),
      list(
        ["Type straight into the text. With autosave on (Settings), your changes are saved five seconds after you stop typing and whenever you move to another page; otherwise save by hand."],
        ["Move between pages with the arrow keys (when you are not typing) or with the filmstrip of thumbnails."],
        ["Scroll to zoom into the image and drag to pan."],
        ["The search box finds words in this batch with the full search language; step through the results with the arrow keys."],
      ),
      p(
        "When line positions were recorded, each line of text is outlined on the image. Click a line on the image, or put the cursor in a line of text, to see which is which. Drag a box or its corners to fix it, or use ",
        strong("Draw its box"),
        " for a line that has none.",
      ),
      tip(
        "The editor needs the documents' folder to show full-size images. If it moved, click ",
        strong("Locate Source Files"),
        " and choose it; until then you see the small thumbnail.",
      ),
    ),
    section(
      "reprocess",
      "Run a page again",
      p("When a page came back poorly, send it again, with the same model or a different one:"),
      steps(
        ["Open the versions of the page (the versions button above the text)."],
        ["Choose one or more models, or none to use your primary model."],
        ["Click ", strong("Process"), ". Each model's result is saved as a new version of the page; the current text is not replaced."],
      ),
      p(
        "Reprocessing uses the same image preparation as the original run, and needs the full-size source image. The cost of each new version is shown beside it.",
      ),
    ),
    section(
      "versions",
      "Compare models on one page",
      p(
        "Every page has one primary transcription, the one that is exported, and may have versions made by other models, either during the run (choose several models before you start) or by running the page again.",
      ),
      table(
        ["Button", "What it does"],
        [[strong("View")], ["Shows that version's text in the editor; edits you make are saved to the version."]],
        [[strong("Compare")], ["Puts two texts side by side with the differences marked word by word and letter by letter."]],
        [[strong("Set as primary transcription")], ["Makes the version the page's main text; the old primary is kept as a version."]],
        [[strong("Delete")], ["Removes a version. The primary cannot be deleted."]],
      ),
      p(
        "To export every version, tick ",
        strong("Export all available transcription versions for each image"),
        " before you export (see ",
        see("Export a batch", "exporting", "how-to-export"),
        ").",
      ),
    ),
  ],
  nextSteps: [
    { topicId: "exporting", label: "Exporting", description: "Save the corrected text as PDF, CSV, text or PAGE XML." },
    { topicId: "searching", sectionId: "operators", label: "Search operators", description: "Find words in a batch even where they were misread." },
  ],
};
