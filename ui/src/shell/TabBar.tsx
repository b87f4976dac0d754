// A row of tabs over a panel (the Settings view, the Library's "Library" and "Groups"); styled
// by controls.css.

export interface TabChoice<T extends string> {
  id: T;
  label: string;
}

interface Props<T extends string> {
  label: string;
  tabs: readonly TabChoice<T>[];
  open: string;
  choose: (tab: T) => void;
}

export function TabBar<T extends string>({ label, tabs, open, choose }: Props<T>) {
  return (
    <nav className="tab-bar" role="tablist" aria-label={label}>
      {tabs.map((tab) => (
        <button
          key={tab.id}
          type="button"
          role="tab"
          aria-selected={tab.id === open}
          data-tab={tab.id}
          className={`tab-bar-tab${tab.id === open ? " is-open" : ""}`}
          onClick={() => choose(tab.id)}
        >
          {tab.label}
        </button>
      ))}
    </nav>
  );
}
