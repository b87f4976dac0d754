// The host commands the editor calls, in one place, and its Activity Log lines.

import { invoke } from "../bootstrap/bridge";
import { appStore } from "../state/store";
import type { LineBoxRecord, ShownPicture } from "./types";

export const editorCommands = {
  batch: (batchId: string) => invoke("editor_batch", { batchId }),
  versions: (batchId: string, pageId: string) => invoke("editor_versions", { batchId, pageId }),
  save: (batchId: string, pageId: string, versionId: string | null, text: string, positions: LineBoxRecord | null) =>
    invoke("editor_save", { batchId, pageId, versionId, text, positions }),
  setPrimary: (batchId: string, pageId: string, versionId: string) => invoke("editor_set_primary", { batchId, pageId, versionId }),
  deleteVersion: (batchId: string, pageId: string, versionId: string) =>
    invoke("editor_delete_version", { batchId, pageId, versionId }),
  diff: (left: string, right: string) => invoke("editor_diff", { left, right }),
  overlay: (text: string, positions: LineBoxRecord | null, picture: ShownPicture, width: number, height: number) =>
    invoke("editor_overlay", { text, positions, picture, width, height }),
  handBox: (args: {
    text: string;
    positions: LineBoxRecord | null;
    lineIndex: number;
    box: [number, number, number, number];
    picture: ShownPicture;
    width: number;
    height: number;
  }) => invoke("editor_hand_box", args),
  sourceImage: (batchId: string, pageId: string) => invoke("editor_source_image", { batchId, pageId }),
  search: (batchId: string, query: string) => invoke("editor_search", { batchId, query }),
  highlights: (query: string, text: string) => invoke("editor_highlights", { query, text }),
  reprocess: (batchId: string, pageId: string, models: string[]) => invoke("editor_reprocess", { batchId, pageId, models }),
  cancelReprocess: () => invoke("editor_reprocess_cancel", {}),
  rename: (batchId: string, name: string) => invoke("batch_rename", { batchId, name }),
};

export function log(level: "info" | "success" | "warning" | "error", message: string): void {
  appStore().getState().addLog({ level, message });
}

export { errorText } from "../processing/runCommands";
