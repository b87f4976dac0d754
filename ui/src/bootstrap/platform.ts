// The page-global platform object. Inside the host its members are filled in as their
// features arrive (settings persistence, text recognition); outside it has none.

import type { OcrWord } from "./commands";

export interface QmPlatform {
  /** True only inside the desktop host. */
  readonly inHost: boolean;
  /** The words of a base64 JPEG page image; only inside the host. */
  readonly recognizeText?: (jpegBase64: string) => Promise<OcrWord[]>;
}

declare global {
  interface Window {
    __qmPlatform?: QmPlatform;
  }
}

export function publishPlatform(
  inHost: boolean,
  recognizeText?: (jpegBase64: string) => Promise<OcrWord[]>,
): QmPlatform {
  const platform: QmPlatform = Object.freeze(inHost && recognizeText ? { inHost, recognizeText } : { inHost });
  window.__qmPlatform = platform;
  return platform;
}
