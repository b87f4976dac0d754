import type { HelpTopic } from "../types";
import { code, list, p, section, see, steps, strong, table, tip } from "./build";

export const exporting: HelpTopic = {
  id: "exporting",
  title: "Exporting",
  group: "Guides",
  contentType: "how-to",
  keywords: ["export", "export pdf", "pdf", "csv", "txt", "text", "zip", "page xml", "transkribus", "escriptorium", "download", "line positions"],
  summary: ["Take a batch away: export PDF with or without the page images, a CSV spreadsheet, plain text, or PAGE XML for transcription platforms."],
  sections: [
    section(
      "how-to-export",
      "Export a batch",
      steps(
        [
          "Open the batch's summary: it appears when a run ends, and ",
          strong("Export"),
          " in My Transcriptions or ",
          strong("Export Transcriptions"),
          " in the editor opens it for any saved batch.",
        ],
        ["Tick ", strong("Export all available transcription versions for each image"), " if you want every model's version, not only the primary text."],
        ["Click a format. The file is saved to your save folder and a short notice names it."],
      ),
      p(
        "Files are named after the batch with the date and time, for example ",
        code("Letters 1850 - 2026-03-07_14-05.pdf"),
        ", and never overwrite an earlier file. Where they go is explained in ",
        see("Saved files", "win-app", "saved-files"),
        ".",
      ),
      tip(
        "PDF + Images and PAGE XML need the original images. If the documents' folder has moved, click ",
        strong("Locate source for images"),
        " and choose it.",
      ),
    ),
    section(
      "formats",
      "Formats",
      table(
        ["Button", "You get", "Good for"],
        [[strong("PDF + Images")], ["Each page image followed by its text"], ["Reading and sharing; archiving the pair"]],
        [[strong("PDF Text")], ["The text of each page, with a footer naming the model and date"], ["Printing and quoting"]],
        [[strong("TXT Files")], ["A ZIP with one text file per page"], ["Text tools and corpora"]],
        [[strong("TXT Merged")], ["One text file with every page under a heading"], ["Reading in any editor"]],
        [[strong("CSV")], ["One row per page: file, text, provider, model, date"], ["Spreadsheets and databases"]],
        [[strong("PAGE XML")], ["A ZIP with one PAGE XML file per page"], ["Transkribus, eScriptorium and other research tools"]],
      ),
      p(
        "Pages that stopped early carry a note in every format, and CSV gets a status column for them. PDFs set Latin text in the standard PDF fonts and embed a Unicode font for everything else (the long s, Greek, Cyrillic, combining accents), so every character of a transcription reaches the page.",
      ),
    ),
    section(
      "line-positions",
      "Line positions for PAGE XML",
      p(
        "PAGE XML can say where each line is written on the page, which lets research tools show the text over the image. Switch on ",
        strong("Record where each line is on the page"),
        " on the Exports tab of Settings before you run a batch.",
      ),
      list(
        ["Some models mark the lines themselves, at a small extra cost."],
        ["On printed pages, Quillmark also places lines with this computer's own text recognition, with any model and at no extra cost."],
        ["Positions are estimates: check and fix them in the editor. Batch jobs sent at half price do not get them."],
      ),
      p("Without positions, PAGE XML still holds the page size and the text of every line."),
    ),
    section(
      "settings",
      "Export settings",
      p(
        "The Exports tab of Settings sets the page size (Letter or A4), the font size (10, 12 or 14 point) and the font (sans serif or serif) of PDF exports, and the line-position switch above. ",
        strong("Reset Exports to Defaults"),
        " puts the PDF choices back. See ",
        see("Settings reference", "settings", "exports"),
        ".",
      ),
      tip("From a terminal: ", code("quillmark-cli export BATCH_ID --format pdf --out FOLDER"), " writes the same files; the formats are pdf, pdf-with-images, csv, txt, txt-zip and page-xml."),
    ),
  ],
  nextSteps: [{ topicId: "editing", label: "Editing transcriptions", description: "Correct the text before you export it." }],
};
