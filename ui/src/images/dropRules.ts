// What a drop of desktop paths adds: the first dropped folder wins (the other items are
// ignored); with no folder among them, the dropped files are added as picked files.

export interface DroppedItem {
  path: string;
  folder: boolean;
}

/** The host event "qm:drop": the items in order and, for a real drop, where it landed. */
export interface DropPayload {
  items: DroppedItem[];
  x?: number;
  y?: number;
}

export type DropAction = { kind: "folder"; path: string } | { kind: "files"; paths: string[] } | { kind: "none" };

export function dropAction(items: readonly DroppedItem[]): DropAction {
  const folder = items.find((item) => item.folder);
  if (folder) return { kind: "folder", path: folder.path };
  if (items.length === 0) return { kind: "none" };
  return { kind: "files", paths: items.map((item) => item.path) };
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** A drop without a position (made by a test) lands anywhere; otherwise it must hit the zone. */
export function landsIn(payload: DropPayload, zone: Box): boolean {
  if (payload.x === undefined || payload.y === undefined) return true;
  return payload.x >= zone.left && payload.x <= zone.right && payload.y >= zone.top && payload.y <= zone.bottom;
}

export function parseDropPayload(value: unknown): DropPayload | null {
  if (!value || typeof value !== "object") return null;
  const { items, x, y } = value as Record<string, unknown>;
  if (!Array.isArray(items)) return null;
  const valid = items.filter(
    (item): item is DroppedItem =>
      !!item && typeof item === "object" && typeof item.path === "string" && typeof item.folder === "boolean",
  );
  return { items: valid, x: typeof x === "number" ? x : undefined, y: typeof y === "number" ? y : undefined };
}
