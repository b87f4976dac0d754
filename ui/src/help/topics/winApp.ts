// The desktop topic: windows, the menu bar, saved files and folder access as they work in this
// desktop app. The bootstrap adds it to the guide at start-up.

import type { HelpTopic } from "../types";
import { code, list, p, section, see, strong, table, tip } from "./build";

export const WIN_APP_TOPIC_ID = "win-app";

export const winAppTopic: HelpTopic = {
  id: WIN_APP_TOPIC_ID,
  title: "Quillmark for Linux",
  group: "Reference",
  contentType: "reference",
  keywords: ["windows", "window", "new window", "multiple windows", "menu", "zoom", "exit", "save folder", "downloads", "linux", "desktop", "shortcuts"],
  summary: [
    "Quillmark runs as a desktop application with as many windows as you like, a menu bar, and keyboard shortcuts. Files you export land in one folder you choose.",
  ],
  sections: [
    section(
      "windows",
      "Windows",
      p(
        "Open a new window with ",
        strong("File › New Window"),
        " or Ctrl+N. Each window has its own place in Quillmark and its own queue, so you can run a batch in one window while you search the Library in another. Settings, API keys, the working folder and the libraries are shared: a change in one window reaches the others.",
      ),
      list(
        ["Starting Quillmark again while it runs brings an open window to the front instead of starting a second copy."],
        ["A window remembers where you were: reload it and you return to the same page."],
        ["Closing a window whose batch is still processing asks first, with ", strong("Close Anyway"), " and ", strong("Keep Working"), "."],
      ),
    ),
    section(
      "menu-bar",
      "Menu bar",
      table(
        ["Menu", "Item", "Shortcut"],
        [["File"], ["New Window"], ["Ctrl+N"]],
        [["File"], ["Close Window"], ["Ctrl+W"]],
        [["File"], ["Set Save Folder…, Clear Save Folder"], ["none"]],
        [["File"], ["Exit: closes every window"], ["none"]],
        [["Edit"], ["Undo, Redo, Cut, Copy, Paste, Select All"], ["the usual shortcuts"]],
        [["View"], ["Actual Size"], ["Ctrl+0"]],
        [["View"], ["Zoom In, Zoom Out"], ["Ctrl+= and Ctrl+-"]],
      ),
      p("Zoom applies to every window at once, from half size to double size, and is remembered the next time you start."),
    ),
    section(
      "saved-files",
      "Saved files",
      p(
        "Exports, clipped articles and PAGE XML archives are saved without asking, into your ",
        strong("Downloads"),
        " folder, or into the folder you chose with ",
        strong("File › Set Save Folder…"),
        " in the menu bar. A short notice at the bottom of the window names each file. ",
        strong("Clear Save Folder"),
        " goes back to Downloads.",
      ),
      list(
        ["An existing file is never overwritten: a second report.pdf is saved as ", code("report (2).pdf"), "."],
        ["If the save folder is removed or unplugged, files go to Downloads until it is back."],
      ),
    ),
    section(
      "folder-access",
      "Folder access",
      p(
        "Quillmark works with the folders you choose in its folder dialogs: the working folder, the folders your documents come from, and your library folders. It remembers them across restarts and asks again only when a folder can no longer be read, for example when its drive is unplugged or it was moved or renamed.",
      ),
      list(
        ["The working folder must be writable. If it is gone at start-up, Quillmark asks you to choose a working folder again."],
        ["A batch's document folder is needed for full-size images in the editor, for reprocessing, and for exports with images. If it moved, Quillmark asks you to locate it."],
        ["Library folders: see ", see("Folder access", "library", "folder-access"), "."],
      ),
      tip("Where Quillmark keeps its own files: run ", code("quillmark-cli paths"), " in a terminal."),
    ),
  ],
  nextSteps: [
    { topicId: "privacy", sectionId: "what-stays", label: "What stays on your computer", description: "Every place Quillmark keeps data." },
    { topicId: "settings", sectionId: "storage", label: "Storage", description: "The working folder and clearing old batches." },
  ],
};
