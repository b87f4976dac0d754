import type { HelpTopic } from "../types";
import { code, list, p, section, see, strong, table, tip } from "./build";

export const searching: HelpTopic = {
  id: "searching",
  title: "Searching",
  group: "Guides",
  contentType: "reference",
  keywords: ["search", "query", "fuzzy search", "ocr-tolerant", "tilde", "wildcard", "phrase", "exclude", "proximity", "operators", "advanced search", "misread"],
  summary: [
    "One search language serves every search box in Quillmark. Besides exact words and phrases, it finds words the OCR misread, words broken over two lines, and names with junk between their parts.",
  ],
  sections: [
    section(
      "scopes",
      "Where you can search",
      table(
        ["Search box", "Searches"],
        [[strong("Library")], ["The OCR text and the AI clean-ups of the libraries and subfolders you choose."]],
        [[strong("My Transcriptions")], ["The text of every saved batch at once (the first 500 matches)."]],
        [[strong("Editor")], ["The pages of the batch you have open."]],
      ),
      p(
        "Type the query and press Enter; nothing is searched while you type. A query needs at least three characters. Escape empties the box. The box remembers your last query, separately for each place.",
      ),
      tip("From a terminal, ", code("quillmark-cli grep QUERY FILES"), " searches text files with the same language."),
    ),
    section(
      "ocr-tolerant",
      "Finding misread words",
      p(
        "Old scans are read badly: ",
        strong("Harrington"),
        " becomes ",
        strong("Hamngton"),
        ", a name is split over a line break as ",
        strong("Mal-"),
        " and ",
        strong("oney"),
        ", and stray marks sit between words. A plain search misses all of these. Put a tilde after the word to find them:",
      ),
      list(
        [code("Maloney~"), " finds the word with a few letters misread; the longer the word, the more slips are allowed. Other programs call this a fuzzy search."],
        ["Letters that look alike in print, such as ", code("rn"), " and ", code("m"), ", count as one slip."],
        ["Words broken over a line break or split into pieces are joined back together."],
        [code("~\"John Henry Harrington\""), " finds a whole name in order, each word allowed its own misreadings and up to two junk words between them."],
      ),
      p(
        "Upper and lower case never matter. Accents do: ",
        strong("Müller"),
        " is found from ",
        strong("Muller"),
        " only with the tilde.",
      ),
      tip("Start with the tilde form. If it finds too much, make it stricter with a tolerance level, or use Advanced Search."),
    ),
    section(
      "operators",
      "Search operators",
      p("Every operator of the search language, with an example you can type:"),
      { kind: "operatorTable" },
      p("Combine them freely, for example ", code("~\"Mary Connor\" -advertisement~20 +1862"), "."),
    ),
    section(
      "advanced",
      "Advanced Search",
      p(
        "The ",
        strong("Advanced search"),
        " button beside each search box builds a query from a form, for when you would rather not remember the operators:",
      ),
      list(
        [strong("Word or phrase"), ": choose OCR-tolerant or Exact, and set the tolerance from Strictest to Broadest with the slider (Auto is the middle)."],
        [strong("+ Add a nearby word"), ": find two words within a number of words of each other, in any order."],
        [strong("Exclude words"), ": leave out pages that contain these words, or only results that have them nearby."],
      ),
      p(
        "Click ",
        strong("Apply"),
        " to put the query into the search box and run it. The query stays visible, so you can learn the operators from it. The ",
        strong("Search Tips"),
        " button lists the operators at any time, with a link back to ",
        see("this guide", "searching", "operators"),
        ".",
      ),
    ),
  ],
  nextSteps: [
    { topicId: "library", sectionId: "searching", label: "Search the Library", description: "Scopes, sorting and reading the results." },
    { topicId: "troubleshooting", sectionId: "search-finds-nothing", label: "A search finds nothing", description: "What to try when you know the word is there." },
  ],
};
