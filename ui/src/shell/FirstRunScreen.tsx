import { useState } from "react";

import { Logo } from "./Logo";
import type { EffectiveTheme } from "./views";

const POINTS = [
  "Automatic saving of transcriptions as they complete",
  "Resume interrupted batches anytime",
  "Edit and export past transcriptions",
  "Full control over your data",
];

export interface FirstRunScreenProps {
  theme: EffectiveTheme;
  /** Opens the picker; resolves to null when the user cancelled. */
  choose: () => Promise<unknown>;
  version: string | null;
}

/** Shown when no working folder is available: asks for one before anything else. */
export function FirstRunScreen({ theme, choose, version }: FirstRunScreenProps) {
  const [selecting, setSelecting] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  const onChoose = async () => {
    setSelecting(true);
    setProblem(null);
    try {
      await choose();
    } catch (error) {
      setProblem((error as Error)?.message || "Failed to select folder");
    } finally {
      setSelecting(false);
    }
  };

  return (
    <main className="first-run">
      <section className="card first-run-card" aria-labelledby="first-run-heading">
        <div className="first-run-brand">
          <Logo theme={theme} />
          <span className="app-title">Quillmark</span>
        </div>
        <p className="first-run-tagline">Transcribe historical documents using public AI models!</p>
        <h1 id="first-run-heading">Choose a Working Folder</h1>
        <p>Select a local folder where Quillmark will save your transcriptions and other application data.</p>
        <ul className="first-run-points">
          {POINTS.map((point) => (
            <li key={point}>{point}</li>
          ))}
        </ul>
        <button type="button" className="primary-button" disabled={selecting} onClick={onChoose}>
          {selecting ? "Selecting..." : "Choose a Working Folder"}
        </button>
        {problem && (
          <p className="notice" role="alert">
            {problem}
          </p>
        )}
        <p className="first-run-tip">Tip: Create a new folder called "Quillmark" in your Documents</p>
        <p className="first-run-note">
          Your documents are processed locally and sent directly to your chosen AI provider.
          <br />
          Quillmark never stores or transmits your data to any other server.
        </p>
        <p className="first-run-version" data-testid="version">
          {version ? `Version ${version}` : ""}
        </p>
      </section>
    </main>
  );
}
