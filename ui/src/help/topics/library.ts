import type { HelpTopic } from "../types";
import { code, list, p, section, see, steps, strong, tip, warn } from "./build";

export const library: HelpTopic = {
  id: "library",
  title: "Library",
  group: "Guides",
  contentType: "how-to",
  keywords: ["library", "ocr", "pdf", "newspaper", "register", "folder", "index", "cache", "cleanup", "clean up", "budget", "clip", "group", "groups", "collection", "write back", "page xml"],
  summary: [
    "The Library is for PDFs that already carry OCR text: digitised newspapers, parish registers, record books. Register a folder once, and Quillmark lets you search every page, read the matches, and improve the text with AI where the OCR is poor.",
  ],
  sections: [
    section(
      "overview",
      "Library overview",
      p(
        "Click ",
        strong("Library"),
        " in the header. Each registered folder is a library, listed with its number of PDFs. The search bar above the list searches all of them, or the libraries and subfolders you choose. The ",
        strong("Groups"),
        " tab gathers files from different libraries into named, coloured collections.",
      ),
      list(
        ["Your PDFs are never copied, moved or changed, except when you ask Quillmark to write cleaned text back into a file, and then it keeps a backup."],
        [
          "The only thing Quillmark writes into a library folder is a folder called ",
          code("QUILLMARK_CACHE"),
          " holding the extracted text and the AI clean-ups, so they travel with the folder, for example on an external drive.",
        ],
      ),
    ),
    section(
      "registering",
      "Register a folder",
      steps(
        ["Make sure a working folder is set: the Library keeps its list of libraries there."],
        ["On the Library page, click ", strong("Add Folder"), " and choose the folder that holds your PDFs. Subfolders are included."],
        ["Quillmark counts the PDFs in the background and tells you how many it found."],
      ),
      p(
        "Use ",
        strong("Scan"),
        " on the library's row to count again after you add or remove files. Removing a library from the list leaves your PDFs alone, and by default keeps its search cache and clean-ups, so adding the same folder again later brings them back.",
      ),
    ),
    section(
      "folder-access",
      "Folder access",
      p(
        "Quillmark reads a library's PDFs from the folder you registered. When that folder cannot be read, for example because the external drive it lives on is not plugged in, a network share is not mounted, or the folder was renamed or moved, Quillmark says that permission is needed to read the library and offers ",
        strong("Grant Access…"),
        ".",
      ),
      steps(
        ["Plug in the drive or mount the share, if that is where the folder lives."],
        ["Click ", strong("Grant Access…"), " and choose the library's folder again. You only need to do this once."],
      ),
      p(
        "Deleting a library's cache or clean-ups also needs permission to write in the folder. If the folder is read-only, Quillmark removes the library from the list and leaves ",
        code("QUILLMARK_CACHE"),
        " as it is.",
      ),
    ),
    section(
      "search-cache",
      "Build the search cache",
      p(
        "The first search of a library reads the text of every PDF, which can take a long time for thousands of files. Click the ",
        strong("Build search cache"),
        " button (the lightning bolt) on the library's row to do that reading once, ahead of time. The text of each PDF is saved in ",
        code("QUILLMARK_CACHE"),
        ", and later searches read only the cache and finish quickly.",
      ),
      list(
        ["Files that are unchanged since the last build are skipped, so building again after adding a few files is quick."],
        ["A PDF larger than 100 MB cannot be read and is counted as failed; a PDF without a text layer has nothing to search."],
      ),
    ),
    section(
      "searching",
      "Search the Library",
      p(
        "Type a query in the search bar and press Enter. Results stream into a panel at the bottom of the page while the scan goes on, with the progress and the time left. There is no limit on the number of results, and ",
        strong("Stop"),
        " keeps what was found so far.",
      ),
      list(
        ["Use the scope button beside the search box to choose which libraries, or which subfolders of them, to search."],
        ["Click the File or Page column to sort; results keep arriving while sorted."],
        ["Click a result to open the page with the match highlighted; use the arrow keys to step through the results."],
      ),
      p(
        "Pages you have cleaned with AI are searched too, so a word the OCR garbled can be found in the cleaned text. The search language is explained in ",
        see("Searching", "searching", "ocr-tolerant"),
        ".",
      ),
    ),
    section(
      "viewer",
      "Read a document",
      p(
        "The document viewer shows one page at a time with the matches of the current search highlighted. Zoom, fit the page to the window, and drag to pan. Step through the search results or through the other PDFs of the same folder without going back to the list.",
      ),
      p("The viewer is also where you clean a page with AI, add the file to a group, clip an article, export PAGE XML and write cleaned text back to the PDF."),
    ),
    section(
      "cleanup",
      "Clean a page with AI",
      p(
        "OCR of old newsprint is full of misread words, and a misread word cannot be found. A clean-up sends the page's OCR text, with a picture of the page, to your AI provider and asks for a corrected version.",
      ),
      steps(
        ["Open the page in the viewer and choose ", strong("Clean with AI"), "."],
        ["Check the model and the estimated cost, then start. Large newspaper pages are split along their columns, so no column goes missing from the answer."],
        ["Compare the cleaned text with the original, edit it if you like, and keep it."],
      ),
      p(
        "The clean-up is stored beside the library, in ",
        code("QUILLMARK_CACHE"),
        ", and is searched from then on along with the PDF's own text. The prompt used for clean-ups is set on the Library tab of Settings.",
      ),
    ),
    section(
      "batch-cleanup",
      "Clean many pages with a budget",
      p(
        "To clean a whole folder, select it (or some files) in the library browser and choose ",
        strong("Batch clean"),
        ". Quillmark works out which pages still need cleaning and roughly what that will cost, then asks how to run it:",
      ),
      list(
        [strong("Now"), ": pages are cleaned one after another while you watch, and the run stops by itself when it reaches the ", strong("Budget cap (USD)"), " you set."],
        [
          strong("Batch · ½ price"),
          " (Anthropic and Google): the pages are sent as batch jobs at about half the price; the answers are saved as they come back over the next hours while Quillmark is open.",
        ],
      ),
      tip("The Library button in the header shows a badge while batch clean-ups are being sent or are waiting at the provider."),
    ),
    section(
      "clipping",
      "Clip an article",
      p(
        "Clip mode saves a newspaper article as one image. Choose ",
        strong("Clip article"),
        " in the viewer, drag over each piece of the article in reading order (a headline can span the full width), and save. Quillmark joins the pieces into one PNG image with a caption and saves it like any other download (see ",
        see("Saved files", "win-app", "saved-files"),
        ").",
      ),
    ),
    section(
      "groups",
      "Groups",
      p(
        "A group is a named, coloured list of files from any of your libraries: the obituary in one paper, the land record in another, the baptism in a register. Adding a file to a group never moves, copies or changes it; the group only points to it. Groups are kept in your working folder, and a group is for reading, not for searching.",
      ),
      steps(
        ["Open a file in the viewer and click ", strong("Add to Group"), ". To add several files at once, select them in the library browser and click ", strong("Add N to group"), "."],
        ["Type a name under ", strong("New group name…"), " and click ", strong("Create"), " to make a group with the files in it, or click an existing group to add them. Click a group that already holds them all to take them out again."],
        ["Open the ", strong("Groups"), " tab of the Library and click a group's name to see its files. Click a file to read it in the viewer."],
      ),
      list(
        ["Files in groups are marked with the groups' coloured dots wherever they are listed: in the browser, in search results, in the viewer and its folder list. Hover over the dots to see the group names."],
        [strong("Shift"), "-click a second group in the dialog to make the same change to every group between the two."],
        ["Click a group's dot on the Groups tab to give it another colour, and use the buttons on its row to rename or delete it. Deleting a group leaves its files alone."],
        [
          "A file whose library has been removed from the Library stays in its groups, dimmed and counted as unavailable. Add the same folder to the Library again and the file comes back (see ",
          see("Register a folder", "library", "registering"),
          ").",
        ],
      ),
    ),
    section(
      "page-xml",
      "Export a file as PAGE XML",
      p(
        "From the viewer, export a whole PDF as a ZIP with an image of every page and one PAGE XML file per page, with each line placed on the page. Transcription platforms such as Transkribus and eScriptorium read this format. Where a page has been cleaned, the cleaned text is used.",
      ),
    ),
    section(
      "write-back",
      "Write cleaned text back to the PDF",
      p(
        "Write-back embeds your clean-ups into the PDF itself as an invisible text layer, so desktop search tools and reference managers find the corrected words. Before it changes the file, Quillmark saves a copy beside it ending in ",
        code(".bak.pdf"),
        ".",
      ),
      warn("Write-back changes your original PDF. ", strong("Restore .bak"), " in the viewer puts the backup copy back if you change your mind."),
    ),
  ],
  nextSteps: [
    { topicId: "searching", label: "Searching", description: "Find names and phrases even where the OCR misread them." },
    { topicId: "troubleshooting", sectionId: "slow-first-search", label: "The first search is slow", description: "Why, and how the search cache helps." },
  ],
};
