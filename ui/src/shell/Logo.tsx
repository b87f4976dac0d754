import type { EffectiveTheme } from "./views";

/** The product mark: a quill over a line of text, drawn for a light or a dark page. */
export function Logo({ theme }: { theme: EffectiveTheme }) {
  const ink = theme === "dark" ? "#e6e7e9" : "#1f2328";
  const accent = theme === "dark" ? "#8fb0e0" : "#3b5b8c";
  return (
    <svg className={`logo logo-${theme}`} width="28" height="28" viewBox="0 0 32 32" role="img" aria-label="Quillmark">
      <path d="M26 3C17 5 11 12 9 21l2 1c3-7 8-12 15-15-4 4-8 9-10 15 6-3 10-9 10-19z" fill={accent} />
      <path d="M6 27h20" stroke={ink} strokeWidth="2" strokeLinecap="round" />
      <path d="M9 21l-2 5" stroke={ink} strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}
