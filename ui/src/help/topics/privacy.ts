import type { HelpTopic } from "../types";
import { code, list, p, section, strong, table, tip } from "./build";

export const privacy: HelpTopic = {
  id: "privacy",
  title: "Privacy",
  group: "Reference",
  contentType: "reference",
  keywords: ["privacy", "data", "security", "keyring", "secret service", "credentials", "api key", "offline", "network", "where data lives", "paths"],
  summary: [
    "Your documents and transcriptions stay on your computer, in folders you chose. Quillmark sends a page only to the AI provider you picked, when you ask it to, with your own key.",
  ],
  sections: [
    section(
      "what-stays",
      "What stays on your computer",
      table(
        ["What", "Where"],
        [["Batches, transcriptions, versions, the Library's list and groups"], ["Your working folder"]],
        [["Text and AI clean-ups of a library"], [code("QUILLMARK_CACHE"), " inside that library's folder"]],
        [["Settings, window sessions, queues, remembered folders"], [code("~/.local/share/app.quillmark.Quillmark/quillmark.db")]],
        [["Zoom, theme and save folder of the desktop app"], [code("~/.config/app.quillmark.Quillmark/settings.json")]],
        [["Page images of running batches, temporarily"], [code("~/.cache/app.quillmark.Quillmark/")]],
        [["Exports and clippings"], ["Your save folder, or Downloads"]],
        [["API keys"], ["The system keyring, never a file"]],
      ),
      p(
        "The paths above follow your ",
        code("XDG_DATA_HOME"),
        ", ",
        code("XDG_CONFIG_HOME"),
        " and ",
        code("XDG_CACHE_HOME"),
        " settings when you have set them; ",
        code("quillmark-cli paths"),
        " prints the exact ones.",
      ),
    ),
    section(
      "what-is-sent",
      "What is sent, and when",
      list(
        [strong("Page images and prompts"), " go to the provider you chose, only when you start a batch, run a page again or clean a library page. The provider's own terms apply to what it receives."],
        [strong("Library text"), " of a page you clean goes, with a picture of the page, to your provider."],
        [strong("The model list"), " is fetched from our server when Quillmark starts and every three hours. The request carries no documents and no keys."],
        [strong("The update check"), " asks our download server, at most once an hour and a few seconds after the desktop app opens, whether a newer Quillmark exists. It carries no documents and no keys, and nothing is downloaded unless you choose Update Now."],
      ),
      p(
        "Nothing else leaves your computer: no usage statistics, no documents, no file names. Quillmark only connects to the four providers, our model list, our update check, and servers on your own computer; a local model sends nothing anywhere.",
      ),
    ),
    section(
      "keys",
      "Your API keys",
      p(
        "API keys are stored in your desktop's keyring through the Secret Service (GNOME Keyring, KWallet and others), under the name Quillmark. They never appear in a settings file, a log or an error message.",
      ),
      list(
        ["Remove a key by emptying its field in Settings, or with ", strong("Reset to Defaults"), " for that provider."],
        ["Keys stored with ", code("quillmark-cli key set PROVIDER"), " are the same keys the desktop app uses."],
        [
          "On a server without a keyring, ",
          code("quillmark-cli"),
          " can take a key from the ",
          code("QUILLMARK_API_KEY"),
          " environment variable for single-page commands.",
        ],
      ),
      tip("Anyone who can use your desktop session can read your keyring. Lock your screen when you step away, and set a spending limit in your provider's dashboard."),
    ),
  ],
};
