// The page-global platform object. Inside the host its members are filled in as their
// features arrive (settings persistence, text recognition); outside it has none.

export interface QmPlatform {
  /** True only inside the desktop host. */
  readonly inHost: boolean;
}

declare global {
  interface Window {
    __qmPlatform?: QmPlatform;
  }
}

export function publishPlatform(inHost: boolean): QmPlatform {
  const platform: QmPlatform = Object.freeze({ inHost });
  window.__qmPlatform = platform;
  return platform;
}
