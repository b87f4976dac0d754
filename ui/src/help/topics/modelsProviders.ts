import type { HelpTopic } from "../types";
import { before, code, link, list, p, section, see, steps, strong, table, tip } from "./build";

export const modelsProviders: HelpTopic = {
  id: "models-providers",
  title: "Models, providers, and prompts",
  group: "Guides",
  contentType: "how-to",
  keywords: ["api key", "provider", "openrouter", "openai", "anthropic", "google", "gemini", "model", "prompt", "fallback", "ollama", "lm studio", "local", "temperature", "max tokens"],
  summary: [
    "Quillmark does not read pages itself: it asks an AI model of the provider you choose, with your own API key. This topic explains how to connect a provider, pick a model and adjust the prompt.",
  ],
  sections: [
    section(
      "api-key",
      "Connect a provider",
      steps(
        ["Create an account with the provider and generate an API key in its dashboard."],
        ["In Quillmark, click ", strong("Settings"), ", select the provider in the row of providers on the Models tab, and paste the key into ", strong("API Key"), "."],
        ["Go back to ", strong("New"), " and choose the provider in the run bar."],
      ),
      table(
        ["Provider", "Where to get a key"],
        [["OpenRouter"], [link("openrouter.ai/keys", "https://openrouter.ai/keys")]],
        [["Google Gemini"], [link("Google AI Studio", "https://aistudio.google.com/app/apikey")]],
        [["OpenAI"], [link("platform.openai.com/api-keys", "https://platform.openai.com/api-keys")]],
        [["Anthropic"], [link("console.anthropic.com", "https://console.anthropic.com/")]],
      ),
      p(
        "Keys are kept in your system's keyring, never in a file (see ",
        see("Your API keys", "privacy", "keys"),
        "). Each provider has its own key; you can store keys for several.",
      ),
    ),
    section(
      "which-provider",
      "Setting the active provider",
      p(
        "The provider that transcribes is the one chosen in the run bar on the ",
        strong("New"),
        " page. Selecting a provider on the Models tab of Settings only chooses whose settings you are editing; the one in use carries a check mark.",
      ),
      list(
        [strong("OpenRouter"), ": one key for models of many makers. The easiest start, and a good way to compare models."],
        [strong("Google Gemini"), " and ", strong("Anthropic"), ": also offer batch jobs at about half price."],
        [strong("OpenAI"), ": the GPT models directly."],
        [strong("Local Models"), ": a model server on your own computer; nothing leaves it and nothing is charged."],
      ),
    ),
    section(
      "choosing-a-model",
      "Choose a model",
      p(
        "The model pickers list each provider's vision models with their measured accuracy on historical documents, speed and price, best value first. Type to filter the list.",
      ),
      list(
        ["Choose one model in the run bar for a batch, or several to get a version of every page from each for comparison."],
        ["The ", strong("Primary Model"), " in Settings is the model used when you choose none; ", strong("Reset"), " returns it to our recommendation."],
        [
          "Switch on a ",
          strong("Fallback Model"),
          " to have a page that keeps failing tried once more with another model.",
        ],
        [strong("Temperature"), " and ", strong("Max Tokens"), " are set sensibly; raise Max Tokens only when long pages stop early at the limit."],
      ),
      p(
        "The ",
        strong("Model Rankings"),
        " link in the header opens our comparison of models on historical handwriting in your browser.",
      ),
    ),
    section(
      "local-models",
      "Run a local model",
      before(["A model server that speaks the OpenAI API, such as Ollama, LM Studio, llama.cpp or vLLM, running on this computer.", ], ["A vision model loaded in it, for example a Qwen-VL or MiniCPM-V model."]),
      steps(
        ["In Settings, select ", strong("Local Models"), " on the Models tab."],
        ["Choose your server under ", strong("Presets"), ", or type its address (for Ollama ", code("http://localhost:11434/v1"), ")."],
        ["Click ", strong("Test"), ". It reports how many models the server offers."],
        ["Type the exact model name under ", strong("Model Name"), ", then choose Local Models in the run bar on the New page."],
      ),
      tip("Only servers on this computer (localhost or 127.0.0.1) can be used. Local runs show no cost, because nothing is charged."),
    ),
    section(
      "prompts",
      "Prompts and the prompt library",
      p(
        "The prompt is the instruction sent with every page. The default asks for an exact transcription that keeps spelling, punctuation, line breaks and corrections as written, and marks unreadable words as ",
        code("[unclear]"),
        ".",
      ),
      list(
        ["Edit the prompt under ", strong("Prompt"), " on the Models tab, for example to name the language, the script or the kind of document."],
        ["Save prompts you use often with a name, and switch between them; the library of saved prompts is shared by all providers."],
        ["The clean-up prompt for library pages is separate, on the Library tab of Settings."],
      ),
    ),
    section(
      "catalog",
      "Model list updates",
      p(
        "Quillmark comes with a list of models, their prices and their measured accuracy. It checks for a newer list when it starts and every three hours, so new models appear and prices stay current. The System tab of Settings shows the version of the list and when it was last checked, and ",
        strong("Check for Updates"),
        " checks at once.",
      ),
      tip("From a terminal, ", code("quillmark-cli models --provider openrouter"), " lists the models with their prices."),
    ),
  ],
  nextSteps: [
    { topicId: "settings", sectionId: "models", label: "Settings reference: Models", description: "Every control of the Models tab." },
    { topicId: "transcribing", sectionId: "estimate-cost", label: "Check the cost before you start", description: "How the estimate is made, and the five-page test run." },
  ],
};
