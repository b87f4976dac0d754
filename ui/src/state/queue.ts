// The queue operations on a files list: plain functions that return a new list, so the store's
// actions stay one line each and the rules are tested without a store.

import { neutralEdits, type ImageEdits } from "../images/types";
import type { QueueFile } from "./types";

export function removeFile(files: readonly QueueFile[], id: string): QueueFile[] {
  return files.filter((file) => file.id !== id);
}

export function updateFile(files: readonly QueueFile[], id: string, partial: Partial<QueueFile>): QueueFile[] {
  return files.map((file) => (file.id === id ? { ...file, ...partial, id } : file));
}

/** Merges `partial` over the file's edits, or over the neutral edits when it has none. */
export function updateFileEdits(files: readonly QueueFile[], id: string, partial: Partial<ImageEdits>): QueueFile[] {
  return files.map((file) => (file.id === id ? { ...file, edits: { ...neutralEdits, ...file.edits, ...partial } } : file));
}

export function setFileEdits(files: readonly QueueFile[], id: string, edits: ImageEdits | undefined): QueueFile[] {
  return files.map((file) => {
    if (file.id !== id) return file;
    const { edits: _old, ...rest } = file;
    return edits ? { ...rest, edits: { ...edits } } : rest;
  });
}

/** Every image takes its own copy of the edits; PDFs are never prepared, so they keep theirs. */
export function applyEditsToAllFiles(files: readonly QueueFile[], edits: ImageEdits): QueueFile[] {
  return files.map((file) => (file.type === "image" ? { ...file, edits: { ...edits, crop: edits.crop && { ...edits.crop } } } : file));
}

export function clearAllFileEdits(files: readonly QueueFile[]): QueueFile[] {
  return files.map((file) => {
    if (!file.edits) return file;
    const { edits: _old, ...rest } = file;
    return rest;
  });
}
