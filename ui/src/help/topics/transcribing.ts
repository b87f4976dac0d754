import type { HelpTopic } from "../types";
import { code, list, p, section, see, steps, strong, table, tip, warn } from "./build";

export const transcribing: HelpTopic = {
  id: "transcribing",
  title: "Transcribing documents",
  group: "Guides",
  contentType: "how-to",
  keywords: ["batch", "queue", "run", "start", "pdf", "jpeg", "png", "workers", "agents", "cost", "half price", "resume", "pause", "cancel"],
  summary: [
    "A batch is one run of documents through a model. Quillmark cuts your documents into pages, sends them a few at a time, and saves each page the moment it comes back, so nothing is lost if you stop or close the window.",
  ],
  sections: [
    section(
      "adding-files",
      "Add files",
      p(
        "On the ",
        strong("New"),
        " page, drop a folder or files onto the drop area, or click it and choose them. Quillmark takes JPEG, PNG and PDF files; anything else is skipped and named in the Activity Log. A PDF counts one page per page, and its pages are drawn at 300 dpi before they are sent.",
      ),
      list(
        ["Each document in the queue shows its size, its page count and an ", strong("edited"), " tag when you have prepared its images."],
        ["Remove a document with its remove button, or empty the queue with ", strong("Clear all"), "."],
        [
          "Quillmark remembers the folder your documents came from and reads the full-size images from there later, for the editor and for exports with images. Keep the documents where they are, or show Quillmark their new folder when it asks.",
        ],
      ),
      tip(
        "The queue is kept for each window. If Quillmark closes unexpectedly, it offers to restore the queue the next time you open it.",
      ),
    ),
    section(
      "running",
      "Run a batch",
      steps(
        ["Choose the provider in the run bar, then one or more models. The first model you choose is the primary one; every further model makes an extra version of each page for comparison."],
        [
          "Choose how many ",
          strong("Agents"),
          " work at once (1 to 5). More agents finish sooner but send more requests at the same time; two is a good start.",
        ],
        ["Click ", strong("Start"), ". The progress page shows the pages done, failures, the cost so far, a live preview of the latest page and the Activity Log."],
      ),
      p(
        "If a model fails on a page, Quillmark waits and tries again, waits out the provider's rate limits, and, if you switched on a fallback model in Settings, tries that model. A page whose reply stopped early is kept and marked so you can check it (see ",
        see("The reply stopped early", "troubleshooting", "stopped-early"),
        ").",
      ),
      p(
        "When the run ends, the summary shows how many pages were transcribed, stopped early or failed, how long it took and what it cost. Name the batch there, open it in the editor, or export it.",
      ),
    ),
    section(
      "estimate-cost",
      "Check the cost before you start",
      p(
        "The Start button shows the number of pages and an estimate such as ",
        code("~$0.42"),
        ". The estimate multiplies each model's measured cost per page by your page count. Dense pages, and models that reason before they answer, cost more; pages with little writing cost less.",
      ),
      p(
        "For a figure based on your own documents, click ",
        strong("Test 5 pages"),
        ". Quillmark transcribes the first five pages of the queue; after that the estimate uses the real cost per page of that test, for as long as the window stays open and you keep the same models.",
      ),
      tip("For scripts: ", code("quillmark-cli estimate FOLDER --model MODEL"), " prints the pages and the estimate without sending anything."),
    ),
    section(
      "batch-mode",
      "Send a batch at half price",
      p(
        "Anthropic and Google also run batch services: you hand over every page at once, they work through them when they have capacity, and charge about half the usual price. With one of these providers chosen, switch the run bar from ",
        strong("Now"),
        " to ",
        strong("Batch · ½ price"),
        " and click ",
        strong("Send batch"),
        ".",
      ),
      list(
        ["Results usually arrive within an hour, and at most within 24 hours."],
        ["Quillmark checks every minute while it is open and saves the pages as they come back. If it is closed, it collects them the next time you open it."],
        ["The My Transcriptions button shows a badge with the number of batches still waiting at the provider."],
        ["Batch jobs never ask for line positions, and a test run is always sent straight away."],
      ),
    ),
    section(
      "pause-resume",
      "Pause and resume",
      p(
        "The task bar at the bottom of the window has ",
        strong("Pause"),
        " and ",
        strong("Cancel"),
        " buttons. Pausing lets the pages in flight finish and sends no new ones until you resume. Cancelling asks first, then stops the requests in progress; every page already finished stays saved.",
      ),
      p(
        "A batch that was interrupted (the window closed, the computer slept, the network dropped) appears in the task bar as paused when you come back. Resume it, and Quillmark sends only the pages that are still missing.",
      ),
      warn("Closing a window while its batch is processing asks first: closing it stops the batch. The pages finished so far are kept, and you can resume the rest later."),
    ),
    section(
      "managing-batches",
      "Manage your batches",
      p(
        strong("My Transcriptions"),
        " lists every batch in your working folder, newest first, with its status, progress and cost. From there you can:",
      ),
      table(
        ["Action", "What it does"],
        [["Open"], ["Click the batch name to review it in the editor."]],
        [["Export"], ["Opens the summary with the export buttons."]],
        [["Resume, Retry failed"], ["Sends the pages that are missing or failed. Quillmark needs the documents' folder for this; if it moved, it asks you for it."]],
        [["Rename, Delete"], ["Deleting removes the batch folder from your working folder; it cannot be undone."]],
        [["Search"], ["The search box searches the text of every batch at once, with the same search language as the Library."]],
      ),
      p(
        "Each batch is an ordinary folder inside ",
        code("batches"),
        " in your working folder, with one JSON file per page. To clear out old batches, see ",
        see("Storage", "settings", "storage"),
        ".",
      ),
    ),
  ],
  nextSteps: [
    { topicId: "image-preparation", label: "Preparing images", description: "Straighten, crop and brighten scans before you send them." },
    { topicId: "editing", sectionId: "editor", label: "Work in the editor", description: "Check and correct what the model wrote." },
  ],
};
