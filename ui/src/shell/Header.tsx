import type { ReactNode } from "react";

import { Logo } from "./Logo";
import { MODEL_RANKINGS_PAGE } from "./links";
import { openExternal } from "./openExternal";
import {
  highlightedButton,
  libraryCleanupsTooltip,
  remoteBatchesTooltip,
  type EffectiveTheme,
  type HeaderButtonId,
  type ViewName,
} from "./views";

export interface HeaderProps {
  view: ViewName;
  theme: EffectiveTheme;
  remoteBatchCount: number;
  libraryCleanupCount: number;
  setView: (view: ViewName) => void;
  openHelp: () => void;
}

function Badge({ count, title }: { count: number; title: string }) {
  if (count <= 0) return null;
  return (
    <span className="badge is-accent header-badge" title={title}>
      {count}
    </span>
  );
}

export function Header({ view, theme, remoteBatchCount, libraryCleanupCount, setView, openHelp }: HeaderProps) {
  const lit = highlightedButton(view);
  const button = (id: HeaderButtonId, label: string, onClick: () => void, title?: string, badge?: ReactNode) => (
    <button
      type="button"
      className={`header-button${lit === id ? " is-current" : ""}`}
      aria-current={lit === id ? "page" : undefined}
      data-header={id}
      title={title}
      onClick={onClick}
    >
      {label}
      {badge}
    </button>
  );

  return (
    <header className="shell-header">
      <button type="button" className="header-logo" title="New Transcription" onClick={() => setView("queue")}>
        <Logo theme={theme} />
        <span className="app-title">Quillmark</span>
      </button>
      <nav className="header-nav" aria-label="Main">
        {button("new", "New", () => setView("queue"), "New Transcription")}
        {button(
          "batches",
          "My Transcriptions",
          () => setView("batches"),
          undefined,
          <Badge count={remoteBatchCount} title={remoteBatchesTooltip(remoteBatchCount)} />,
        )}
        {button(
          "library",
          "Library",
          () => setView("library"),
          "Search OCR'd PDFs across indexed folders",
          <Badge count={libraryCleanupCount} title={libraryCleanupsTooltip(libraryCleanupCount)} />,
        )}
        {button("settings", "Settings", () => setView("settings"), "Settings")}
        {button("help", "Help", openHelp, "Help and guides")}
        <a
          className="header-button header-link"
          href={MODEL_RANKINGS_PAGE}
          title="AI Model Rankings & Recommendations"
          onClick={(event) => {
            event.preventDefault();
            openExternal(MODEL_RANKINGS_PAGE);
          }}
        >
          Model Rankings
        </a>
      </nav>
    </header>
  );
}
