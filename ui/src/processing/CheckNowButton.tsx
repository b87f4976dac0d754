// "Check now": asks the app to check every batch's jobs at once; a spinner while it runs.

import { useState } from "react";

import { checkJobsNow } from "./jobsEvents";

export function CheckNowButton({ className }: { className: string }) {
  const [checking, setChecking] = useState(false);
  const check = async () => {
    setChecking(true);
    await checkJobsNow();
    setChecking(false);
  };
  return (
    <button
      type="button"
      className={className}
      title="Ask the provider for progress now and save any finished pages"
      disabled={checking}
      onClick={() => void check()}
    >
      {checking ? <span className="spinner is-small" aria-hidden="true" /> : "Check now"}
    </button>
  );
}
