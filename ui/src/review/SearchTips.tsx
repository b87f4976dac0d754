// "Search Tips": the search language's operators, from the core's own list, shown while the
// pointer or the keyboard focus is on the button; a click opens the help's operator section.

import { useState } from "react";

import { searchOperators } from "../help/searchOperators";
import { appStore } from "../state/store";

export function SearchTips() {
  const [open, setOpen] = useState(false);
  const operators = searchOperators();
  return (
    <span className="search-tips" onMouseEnter={() => setOpen(true)} onMouseLeave={() => setOpen(false)}>
      <button
        type="button"
        className="text-button is-small"
        aria-describedby={open ? "search-tips-list" : undefined}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onClick={() => appStore().getState().openHelp("searching", "operators")}
      >
        Search Tips
      </button>
      {open && operators.length > 0 && (
        <div id="search-tips-list" className="card search-tips-list" role="tooltip">
          <h3 className="section-title">Search Operators</h3>
          <dl>
            {operators.map((operator) => (
              <div key={operator.syntax} className="search-tip">
                <dt>
                  <code>{operator.syntax}</code>
                </dt>
                <dd>{operator.description}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
    </span>
  );
}
