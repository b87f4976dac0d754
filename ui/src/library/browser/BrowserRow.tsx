// One row of the browser, folder or file: a check box, an icon, the name with room for trailing
// badges (group dots), a line of details, the clean-up status and the row's own actions.

import type { ReactNode } from "react";

import type { RowStatus } from "./browserRules";

interface Props {
  selected: boolean;
  checkTitle: string;
  onCheck: (shift: boolean) => void;
  icon: ReactNode;
  name: string;
  onOpen: () => void;
  /** Shown right after the name: group dots, badges. */
  trailing?: ReactNode;
  details: string;
  status: RowStatus | null;
  /** Buttons at the row's end (a folder's arrow, a file's clean-up). */
  actions?: ReactNode;
  style?: React.CSSProperties;
}

export function StatusLabel({ status }: { status: RowStatus }) {
  return (
    <span className={`browser-status is-${status.tone}`} title={status.title}>
      {status.bar !== undefined && (
        <span className="browser-status-bar" aria-hidden="true">
          <span style={{ width: `${Math.round(status.bar * 100)}%` }} />
        </span>
      )}
      {status.tone === "complete" && <span aria-hidden="true">✓ </span>}
      {status.text}
    </span>
  );
}

export function BrowserRow(props: Props) {
  return (
    <li className={`browser-row${props.selected ? " is-selected" : ""}`} style={props.style}>
      <input
        type="checkbox"
        className="browser-check"
        checked={props.selected}
        title={props.checkTitle}
        aria-label={`Select ${props.name}`}
        onChange={() => undefined}
        onClick={(event) => props.onCheck(event.shiftKey)}
      />
      <span className="browser-icon">{props.icon}</span>
      <span className="browser-main">
        <span className="browser-name-line">
          <button type="button" className="name-button library-name browser-name" title={props.name} onClick={props.onOpen}>
            {props.name}
          </button>
          {props.trailing}
        </span>
        <span className="browser-details">{props.details}</span>
      </span>
      {props.status && <StatusLabel status={props.status} />}
      {props.actions}
    </li>
  );
}
