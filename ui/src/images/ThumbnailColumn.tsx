// The left column of Prepare Images: one thumbnail (or its number) per image, marked when the
// image has edits.

import type { QueueFile } from "../state/types";
import { hasEdits } from "./prepareRules";

export function ThumbnailColumn({ images, index, go }: { images: readonly QueueFile[]; index: number; go: (index: number) => void }) {
  return (
    <nav className="prep-thumbs" aria-label="Images">
      {images.map((file, position) => (
        <button
          key={file.id}
          type="button"
          className={`prep-thumb${position === index ? " is-current" : ""}`}
          title={file.name}
          aria-current={position === index ? "true" : undefined}
          onClick={() => go(position)}
        >
          {file.thumbnail ? <img src={file.thumbnail} alt="" /> : <span className="prep-thumb-number">{position + 1}</span>}
          {hasEdits(file.edits) && <span className="prep-thumb-mark" aria-label="edited" />}
        </button>
      ))}
    </nav>
  );
}
