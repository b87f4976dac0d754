// The line under the browser's header while a folder loads: the walk, then the page counts, with
// a bar that moves without a total until something is counted. It stays 1.5 s after the end.

import { useEffect, useState } from "react";

import { pdfCount } from "../libraryRules";
import type { Listing } from "./useBrowseListing";

const LINGER_MS = 1500;

export function BrowserProgress({ listing }: { listing: Listing }) {
  const loading = listing.phase === "scanning" || listing.phase === "counting";
  const [lingering, setLingering] = useState(false);
  useEffect(() => {
    if (loading) {
      setLingering(true);
      return;
    }
    const timer = setTimeout(() => setLingering(false), LINGER_MS);
    return () => clearTimeout(timer);
  }, [loading]);
  if (!loading && !lingering) return null;
  const counting = listing.phase !== "scanning";
  const total = listing.found;
  const text = counting ? `Loading page counts… ${listing.counted} of ${total}` : `Scanning… ${pdfCount(total)} in this folder`;
  const share = counting && total > 0 ? listing.counted / total : null;
  return (
    <div className="browser-progress" role="status">
      <span>{text}</span>
      <span className={`browser-progress-bar${share === null ? " is-moving" : ""}`} aria-hidden="true">
        <span style={share === null ? undefined : { width: `${Math.round(share * 100)}%` }} />
      </span>
    </div>
  );
}
