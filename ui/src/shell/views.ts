// The main window's views, which layout each one uses, and the header's rules. Plain data and
// functions, no React, so the rules are tested on their own.

export type ViewName =
  | "queue"
  | "processing"
  | "results"
  | "editor"
  | "batches"
  | "library"
  | "library-browse"
  | "library-group"
  | "library-doc"
  | "settings"
  | "help"
  | "image-prep";

export type ThemeSetting = "system" | "light" | "dark";
export type EffectiveTheme = "light" | "dark";

/** The screen's own title, shown by the placeholder until the screen is built. */
export const VIEW_TITLES: Record<ViewName, string> = {
  queue: "New Transcription",
  processing: "Processing",
  results: "Results",
  editor: "Transcription Editor",
  batches: "My Transcriptions",
  library: "Library",
  "library-browse": "Library Browser",
  "library-group": "Group",
  "library-doc": "Document Viewer",
  settings: "Settings",
  help: "Help",
  "image-prep": "Prepare Images",
};

/** Views that fill the window: no header and no footer. */
const FULL_WINDOW_VIEWS: ReadonlySet<ViewName> = new Set(["image-prep", "library-doc"]);

export function isFullWindowView(view: ViewName): boolean {
  return FULL_WINDOW_VIEWS.has(view);
}

export type HeaderButtonId = "new" | "batches" | "library" | "settings" | "help";

/** The header button lit on a view; the other views light none. */
export function highlightedButton(view: ViewName): HeaderButtonId | null {
  switch (view) {
    case "queue":
      return "new";
    case "batches":
    case "library":
    case "settings":
    case "help":
      return view;
    default:
      return null;
  }
}

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? "" : "s"}`;
}

export function remoteBatchesTooltip(n: number): string {
  return `${plural(n, "batch job")} waiting at the provider`;
}

export function libraryCleanupsTooltip(n: number): string {
  return `${plural(n, "library batch cleanup")} being sent or waiting at the provider`;
}

export function effectiveTheme(setting: ThemeSetting, systemPrefersDark: boolean): EffectiveTheme {
  if (setting === "system") return systemPrefersDark ? "dark" : "light";
  return setting;
}

/** What the window shows, in the order the rules are checked. */
export type RootLayout = "waiting" | "first-run" | "full-window" | "standard";

export function rootLayout(state: {
  starting: boolean;
  showSetupWizard: boolean;
  hasWorkingFolder: boolean;
  view: ViewName;
}): RootLayout {
  if (state.starting) return "waiting";
  if (state.showSetupWizard && !state.hasWorkingFolder) return "first-run";
  if (isFullWindowView(state.view)) return "full-window";
  return "standard";
}

export function waitingText(rememberedView: ViewName): string {
  return rememberedView === "queue" ? "Loading..." : "Restoring your session...";
}
