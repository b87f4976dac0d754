// Which section of the topic page the reader is at: the last one whose heading has scrolled up
// to near the top of the window. At the very bottom, where the last short sections can never
// reach the top, the section the reader navigated to wins if it is on screen.

import { useEffect, useState } from "react";

/** How far below the window's top a heading still counts as reached. */
const REACHED_OFFSET = 140;

function sectionAtScroll(sections: HTMLElement[], navigated: string | null): string | null {
  if (sections.length === 0) return null;
  const atBottom = window.innerHeight + window.scrollY >= document.documentElement.scrollHeight - 2;
  if (atBottom && navigated) {
    const target = sections.find((section) => section.dataset.section === navigated);
    const top = target?.getBoundingClientRect().top;
    if (top !== undefined && top >= 0 && top < window.innerHeight) return navigated;
  }
  let current = sections[0];
  for (const section of sections) {
    if (section.getBoundingClientRect().top > REACHED_OFFSET) break;
    current = section;
  }
  return current.dataset.section ?? null;
}

export function useSectionSpy(topicId: string, navigated: string | null, active: boolean): string | null {
  const [current, setCurrent] = useState<string | null>(navigated);
  useEffect(() => {
    if (!active) return;
    let frame = 0;
    const update = () => {
      frame = 0;
      const sections = Array.from(document.querySelectorAll<HTMLElement>(".help-section[data-section]"));
      setCurrent(sectionAtScroll(sections, navigated));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(update);
    };
    schedule();
    window.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", schedule);
    return () => {
      window.removeEventListener("scroll", schedule);
      window.removeEventListener("resize", schedule);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [topicId, navigated, active]);
  return current;
}
