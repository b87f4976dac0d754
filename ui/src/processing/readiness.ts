// Whether the New screen may start a run, what the Start button says while it may not, and the
// warnings under the queue. Plain functions, no React.

import { hasServerAddress, needsApiKey } from "../state/providers";
import type { ProviderId } from "../state/types";

export interface ReadinessInput {
  fileCount: number;
  provider: ProviderId;
  apiKey: string;
  hasWorkingFolder: boolean;
  /** The server's address; read only for a provider the user gives one (the local server). */
  baseUrl: string;
}

/** Why a run cannot start, in the order the Start button names them. */
export type Blocker = "no-files" | "no-key" | "no-folder" | "no-local-url";

const BLOCKER_TEXT: Record<Blocker, string> = {
  "no-files": "Add files to start transcription",
  "no-key": "Set up your API key in Settings first",
  "no-folder": "Select a working folder first",
  "no-local-url": "Configure local server URL in Settings first",
};

const API_KEY_WARNING = "Please configure your API key in Settings to start processing";
const FOLDER_WARNING = "Please select a working directory to save your transcriptions";

function needsKey(input: ReadinessInput): boolean {
  return needsApiKey(input.provider) && input.apiKey.trim() === "";
}

/** The first condition that stops a start, or null when the run can start. */
export function firstBlocker(input: ReadinessInput): Blocker | null {
  if (input.fileCount === 0) return "no-files";
  if (needsKey(input)) return "no-key";
  if (!input.hasWorkingFolder) return "no-folder";
  if (hasServerAddress(input.provider) && input.baseUrl.trim() === "") return "no-local-url";
  return null;
}

export function blockerText(blocker: Blocker): string {
  return BLOCKER_TEXT[blocker];
}

/** Shown under a queue that is not empty. */
export function readinessWarnings(input: ReadinessInput): string[] {
  if (input.fileCount === 0) return [];
  if (needsKey(input)) return [API_KEY_WARNING];
  return input.hasWorkingFolder ? [] : [FOLDER_WARNING];
}
