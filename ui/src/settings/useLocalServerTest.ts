// The local server's Test button: one request at a time through the host, its result kept
// until the address changes.

import { useCallback, useRef, useState } from "react";

import { invoke } from "../bootstrap/bridge";

export interface LocalTestResult {
  ok: boolean;
  text: string;
}

export function useLocalServerTest() {
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<LocalTestResult | null>(null);
  // A result that arrives after the address changed belongs to the old address.
  const round = useRef(0);

  const run = useCallback(async (baseUrl: string, apiKey: string) => {
    const mine = ++round.current;
    setTesting(true);
    setResult(null);
    let outcome: LocalTestResult;
    try {
      outcome = await invoke("local_server_test", { baseUrl, apiKey });
    } catch (error) {
      outcome = { ok: false, text: (error as Error)?.message || "Connection failed" };
    }
    if (mine !== round.current) return;
    setResult(outcome);
    setTesting(false);
  }, []);

  const clear = useCallback(() => {
    round.current += 1;
    setResult(null);
    setTesting(false);
  }, []);

  return { testing, result, run, clear };
}
