// The texts of the System tab's "Model Updates" block.

import type { ModelsRefreshReply, ModelsStatus } from "../bootstrap/commands";

export function remoteVersionText(status: ModelsStatus | null): string {
  return status?.remoteVersion != null ? `Remote version: v${status.remoteVersion}` : "Using bundled models";
}

export function lastCheckedText(status: ModelsStatus | null, format: (ms: number) => string): string {
  return status?.lastChecked != null ? `Last checked: ${format(status.lastChecked)}` : "Never checked";
}

/** A reply of a forced check; `null` means the request itself could not be delivered. */
export function refreshOutcome(reply: ModelsRefreshReply | null): { ok: boolean; text: string } {
  if (!reply) return { ok: false, text: "Failed to communicate with service worker" };
  if (!reply.success) return { ok: false, text: reply.error || "Update failed" };
  const version = reply.version ?? "";
  return { ok: true, text: reply.updated ? `Updated to v${version}` : `Already up to date (v${version})` };
}
