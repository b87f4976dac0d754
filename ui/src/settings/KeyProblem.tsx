// Under a key field: the key did not reach the credential store, so it is gone at the next start
// and runs cannot use it. The message comes from the store and says what to do.

import { useAppState } from "../state/store";
import type { ProviderId } from "../state/types";

export function KeyProblem({ provider, label }: { provider: ProviderId; label: string }) {
  const problem = useAppState((state) => state.apiKeyProblems[provider]);
  if (!problem) return null;
  return (
    <p className="callout is-error key-problem" role="alert">
      <strong>
        Your {label} API key was not {problem.removing ? "removed" : "saved"}.
      </strong>{" "}
      {problem.message}
    </p>
  );
}
