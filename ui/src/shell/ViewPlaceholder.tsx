import { VIEW_TITLES, type ViewName } from "./views";

/** Stands in for a screen that is not built yet, naming the view. */
export function ViewPlaceholder({ view }: { view: ViewName }) {
  return (
    <section className="view-placeholder" data-view={view}>
      <h2>{VIEW_TITLES[view]}</h2>
      <p>This screen is on its way.</p>
    </section>
  );
}
