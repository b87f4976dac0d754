// The queued documents: thumbnail (or an icon), name, an "edited" tag, size, pages, a reason
// when a document cannot be read, and a remove button; or the empty state.

import type { QueueFile } from "../state/types";
import { hasEdits } from "./prepareRules";
import { formatSize, pagesLabel } from "./queueFormat";

export interface QueueListProps {
  files: readonly QueueFile[];
  countFailures: ReadonlyMap<string, string>;
  remove: (id: string) => void;
}

function DocumentIcon({ type }: { type: QueueFile["type"] }) {
  return (
    <span className={`queue-icon queue-icon-${type}`} aria-hidden="true">
      {type === "pdf" ? "PDF" : "IMG"}
    </span>
  );
}

function QueueRow({ file, countFailure, remove }: { file: QueueFile; countFailure?: string; remove: () => void }) {
  const error = file.error ?? countFailure;
  const pages = pagesLabel(file, countFailure !== undefined);
  return (
    <li className={`queue-row${error ? " has-error" : ""}`} data-file={file.name}>
      <div className="queue-thumb">
        {file.thumbnail ? <img src={file.thumbnail} alt="" /> : <DocumentIcon type={file.type} />}
      </div>
      <div className="queue-info">
        <span className="queue-name" title={file.path}>
          {file.name}
        </span>
        <span className="queue-meta">
          {hasEdits(file.edits) && (
            <span className="badge is-outline queue-edited" title="Pre-processing edits applied">
              edited
            </span>
          )}
          {formatSize(file.size)}
          {pages && ` ${pages}`}
        </span>
        {error && (
          <span className="queue-error" role="note">
            {error}
          </span>
        )}
      </div>
      <button type="button" className="icon-button queue-remove" title="Remove" aria-label={`Remove ${file.name}`} onClick={remove}>
        ×
      </button>
    </li>
  );
}

export function QueueList({ files, countFailures, remove }: QueueListProps) {
  if (files.length === 0) {
    return (
      <div className="queue-empty">
        <p className="queue-empty-title">No files in queue</p>
        <p className="queue-empty-text">Drop files above or click to browse</p>
      </div>
    );
  }
  return (
    <ul className="queue-list" aria-label="Queued documents">
      {files.map((file) => (
        <QueueRow key={file.id} file={file} countFailure={countFailures.get(file.id)} remove={() => remove(file.id)} />
      ))}
    </ul>
  );
}
