import type { HelpTopic } from "../types";
import { list, p, section, see, steps, strong, table, tip } from "./build";

export const imagePreparation: HelpTopic = {
  id: "image-preparation",
  title: "Preparing images",
  group: "Guides",
  contentType: "how-to",
  keywords: ["prepare images", "smart adjust", "crop", "rotate", "straighten", "deskew", "brightness", "contrast", "grayscale", "sharpen", "faded"],
  summary: [
    "Faded ink, crooked pages and wide scanner borders make a model's job harder. Prepare Images lets you fix them before a batch starts. Your files are never changed: the adjustments are applied only to the copy that is sent.",
  ],
  sections: [
    section(
      "smart-adjust",
      "Smart Adjust",
      p(
        strong("Smart Adjust"),
        " looks at the page and chooses the settings for you: it crops away the desk and the scanner border, straightens text that is tilted, evens out the brightness and contrast, turns the page to grayscale and lifts faint writing with a little adaptive contrast and sharpening.",
      ),
      steps(
        ["Add images to the queue on the New page, then click ", strong("Prepare Images"), "."],
        ["Click ", strong("Smart Adjust"), " for the page you are looking at, or ", strong("Smart Adjust All"), " in the header for every image in the queue."],
        ["Check the preview, change anything you disagree with, and click ", strong("Done"), "."],
      ),
      tip("Smart Adjust All uses a gentler rule than Smart Adjust on a single page: it does not straighten pages. Straighten the crooked ones one at a time."),
    ),
    section(
      "manual",
      "Adjust by hand",
      table(
        ["Control", "Use it for"],
        [[strong("Rotate")], ["Turn a sideways or upside-down page upright, in quarter turns."]],
        [[strong("Straighten")], ["Level a slightly tilted page, up to 15 degrees either way."]],
        [[strong("Crop")], ["Select Area, then drag the corners or edges to keep only the page."]],
        [[strong("Brightness"), ", ", strong("Contrast")], ["Darken faint ink or lighten a dark scan."]],
        [[strong("Adaptive Contrast"), ", ", strong("Sharpen"), ", ", strong("Grayscale")], ["Make pale handwriting stand out from stained or uneven paper."]],
      ),
      list(
        ["Use the Up and Down arrow keys, or Previous and Next, to move between images; Escape returns to the queue."],
        ["Zoom with the mouse wheel and drag to look closely; double-click a slider to set it back to zero."],
        ["Pages with adjustments carry an ", strong("edited"), " tag in the queue. ", strong("Reset All"), " removes every adjustment."],
      ),
    ),
    section(
      "when-to-prepare",
      "When to prepare images",
      p("Modern phone photos and clean scans usually need nothing. Preparation pays off when:"),
      list(
        ["the page is sideways or upside down: models read upright text far better, and a sideways page can make a model repeat itself;"],
        ["the scan shows a lot of desk, fingers or scanner bed around the page;"],
        ["the ink is faded or the paper is dark or stained."],
      ),
      p(
        "Only images can be prepared; PDF pages are sent as they are drawn. Preparation is saved with the batch, so a page you run again in the editor gets the same treatment. If a page stopped early because the model got stuck, turning it upright often helps (see ",
        see("Troubleshooting", "troubleshooting", "stopped-early"),
        ").",
      ),
    ),
  ],
  nextSteps: [{ topicId: "transcribing", sectionId: "running", label: "Run a batch", description: "Send your prepared pages to a model." }],
};
