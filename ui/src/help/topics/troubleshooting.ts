import type { HelpTopic } from "../types";
import { code, list, p, section, see, steps, strong, table, tip } from "./build";

export const troubleshooting: HelpTopic = {
  id: "troubleshooting",
  title: "Troubleshooting",
  group: "Troubleshooting",
  contentType: "troubleshooting",
  keywords: ["problem", "error", "fails", "stopped", "transcription stopped", "not working", "help", "fix", "rate limit", "429", "slow", "missing"],
  summary: ["The problems people meet most often, what causes them, and what to do."],
  sections: [
    section(
      "transcription-stopped",
      "Transcription stops partway through",
      p("When a transcription stopped before the end of its batch, every page it finished is kept. Common causes:"),
      list(
        ["The window was closed, the computer went to sleep, or the network dropped."],
        ["The provider refused further requests: the key ran out of credit, or you hit a spending limit."],
      ),
      steps(
        ["Look at the Activity Log on the progress page, or at the batch's row in My Transcriptions, for the reason."],
        ["Fix the cause (top up the account, reconnect)."],
        ["Click ", strong("Resume"), " in the task bar or in My Transcriptions. Only the missing pages are sent."],
      ),
    ),
    section(
      "stopped-early",
      "The reply stopped early",
      p("A page marked ", strong("Stopped early"), " has text, but the model did not finish it. The note on the page says why:"),
      table(
        ["Note", "What happened", "What to do"],
        [["The AI got stuck repeating itself"], ["The model looped; Quillmark cut the text where the loop began."], ["Check the text. If the page is sideways, turn it upright in Prepare Images and run it again."]],
        [["The reply reached the Max Tokens limit"], ["The page held more text than the reply allowed."], ["Raise Max Tokens in Settings and run the page again."]],
        [["The provider stopped the reply partway"], ["Usually Google, when a page matches a published text."], ["Run the page again, or try another model."]],
      ),
      p("To run a page again, see ", see("Run a page again", "editing", "reprocess"), "."),
    ),
    section(
      "library-permission",
      "\u201cPermission needed\u201d for a library",
      p(
        "Quillmark could not read the library's folder. Usually the drive it lives on is not connected, or the folder was moved or renamed. Connect the drive, then click ",
        strong("Grant Access…"),
        " and choose the folder. See ",
        see("Folder access", "library", "folder-access"),
        ".",
      ),
    ),
    section(
      "slow-first-search",
      "The first search of a library is slow",
      p(
        "The first search reads the text of every PDF, which for thousands of newspaper pages can take a long time. Click ",
        strong("Build search cache"),
        " on the library once, ideally overnight for a big folder. Later searches read only the cache and take seconds. See ",
        see("Build the search cache", "library", "search-cache"),
        ".",
      ),
    ),
    section(
      "search-finds-nothing",
      "A search finds nothing you know is there",
      list(
        ["The OCR may have misread the word. Add a tilde: ", code("Harrington~"), " instead of ", code("Harrington"), "."],
        ["The word may be broken over a line: the tilde form joins the pieces too."],
        ["For names, search the phrase with misreads allowed: ", code("~\"John Harrington\""), "."],
        ["Check the scope button: you may be searching only some libraries or subfolders."],
        ["A PDF without a text layer has nothing to search; transcribe it instead."],
      ),
      p("More in ", see("Finding misread words", "searching", "ocr-tolerant"), "."),
    ),
    section(
      "batch-cleanup-stopped",
      "A batch clean-up stopped",
      list(
        ["It reached your budget cap: the pages cleaned so far are kept. Start it again with a higher cap to carry on; cleaned pages are not sent twice."],
        ["The provider refused requests (credit, rate limits): the summary shows the last problem. Fix it and start again."],
        ["Half-price batch jobs are collected only while Quillmark is open; open it and the answers are saved as they come back."],
      ),
    ),
    section(
      "cleanup-empty",
      "A clean-up came back empty or shorter than the page",
      p(
        "Some models leave out parts of a dense page, or refuse text they take for published material. Try another model, or clean the page again: large newspaper pages are split along their columns to keep every column. Check the clean-up prompt on the Library tab of Settings if you changed it.",
      ),
    ),
    section(
      "local-no-cost",
      "A local model shows no cost",
      p(
        "That is expected: a model running on your own computer charges nothing, so Quillmark shows no cost for it. If the local model fails, click ",
        strong("Test"),
        " in Settings to check that the server is running and the address is right, and check the model name is exactly as your server lists it.",
      ),
    ),
    section(
      "images-missing",
      "Page images are missing in the editor or exports",
      p(
        "Quillmark reads full-size images from the folder your documents came from, not from the batch. If that folder moved or its drive is disconnected, you see thumbnails only. Click ",
        strong("Locate Source Files"),
        " in the editor, or ",
        strong("Locate source for images"),
        " above the exports, and choose the folder.",
      ),
    ),
    section(
      "provider-errors",
      "The provider reports an error",
      table(
        ["Message mentions", "Likely cause", "What to do"],
        [["401, unauthorized, invalid key"], ["The key is wrong, expired or for another provider."], ["Paste the key again in Settings."]],
        [["402, credit, billing"], ["The account has no credit left."], ["Top up in the provider's dashboard."]],
        [["429, rate limit"], ["Too many requests at once."], ["Quillmark waits and retries by itself; use fewer agents if it keeps happening."]],
        [["404, model not found"], ["The model was renamed or retired."], ["Choose another model; Check for Updates refreshes the list."]],
        [["500, 503, overloaded"], ["The provider is busy."], ["Wait a while and resume; a fallback model helps."]],
      ),
      tip("Messages are shown in the Activity Log on the progress page; open it to see the full text."),
    ),
  ],
  nextSteps: [{ topicId: "faq", label: "Frequently asked questions", description: "Short answers to common questions." }],
};
