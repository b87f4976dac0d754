// The core's price estimate for what the run bar shows. Questions are asked a moment after the
// last change, and an answer counts only for the question it was asked for, so a slow reply to
// an older question can never reach the badge.

import { useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { PriceEstimateArgs, PriceEstimateReply } from "../bootstrap/commands";

const ASK_AFTER_MS = 150;

interface Answer {
  key: string;
  reply: PriceEstimateReply | null;
}

/** Null while there is nothing to price (no question), while asking, or when the core failed. */
export function usePriceEstimate(question: PriceEstimateArgs | null): PriceEstimateReply | null {
  const key = question ? JSON.stringify(question) : "";
  const [answer, setAnswer] = useState<Answer>({ key: "", reply: null });

  useEffect(() => {
    if (!question) return;
    let current = true;
    const timer = window.setTimeout(() => {
      invoke("price_estimate", question)
        .then((reply) => current && setAnswer({ key, reply }))
        .catch((error: Error) => {
          if (!current) return;
          console.error("[Quillmark] price estimate failed:", error.message);
          setAnswer({ key, reply: null });
        });
    }, ASK_AFTER_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
    // The question is compared by its text: a new object with the same content asks nothing new.
  }, [key]);

  return question && answer.key === key ? answer.reply : null;
}
