// The bolt at the end of a file row: a batch clean-up of that one file.

import { LineIcon } from "../../shell/LineIcon";
import { openBatchCleanup } from "./batchCleanupOpen";

export function FileCleanupButton({ libraryId, relativePath }: { libraryId: string; relativePath: string }) {
  return (
    <button
      type="button"
      className="icon-button browser-file-clean"
      title="Clean this file with AI"
      aria-label="Clean this file with AI"
      onClick={() => openBatchCleanup({ libraryId, folders: [], files: [relativePath] })}
    >
      <LineIcon size={16}>
        <path d="M13 3L5 14h6l-1 7 8-11h-6l1-7z" />
      </LineIcon>
    </button>
  );
}
