// Links to outside pages open in the user's default browser while the page stays where it is.

import { invoke } from "./bridge";

const OUTSIDE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

export interface ClickLike {
  button: number;
  altKey: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  defaultPrevented: boolean;
}

/** The address to open outside for this click on a link, or null to leave the click alone. */
export function outsideLinkFor(click: ClickLike, link: { href: string; target: string }): string | null {
  if (click.defaultPrevented || click.button !== 0 || click.altKey || click.metaKey) return null;
  if (link.target !== "_blank" && !click.ctrlKey && !click.shiftKey) return null;
  try {
    return OUTSIDE_SCHEMES.has(new URL(link.href).protocol) ? link.href : null;
  } catch {
    return null;
  }
}

export function installOutsideLinks(): void {
  // Bubble phase: a click the page handled itself has been prevented by then.
  document.addEventListener("click", (event) => {
    const link = (event.target as Element | null)?.closest?.("a[href]") as HTMLAnchorElement | null;
    if (!link) return;
    const url = outsideLinkFor(event, link);
    if (!url) return;
    event.preventDefault();
    invoke("open_external", { url }).catch(() => {});
  });
}
