// "Clip article": the regions marked on the page in merge order, the page's rotation, the file
// name that is also the caption, the preview, and saving the composed PNG.

import { useState } from "react";

import { invoke } from "../../../bootstrap/bridge";
import { appStore } from "../../../state/store";
import { clampRotation, regionLabel, reordered, rotationLabel, ROTATION_LIMIT, ROTATION_STEP, type ClipRegion } from "./clipRules";
import { ClipPreviewFull } from "./ClipPreviewFull";
import { clipRequest, useClipPreview } from "./useClipPreview";

interface Props {
  libraryId: string;
  relativePath: string;
  page: number;
  defaultName: string;
  regions: ClipRegion[];
  onRegions: (regions: ClipRegion[]) => void;
  rotation: number;
  onRotation: (degrees: number) => void;
  onHolding: (holding: boolean) => void;
  holding: boolean;
  onDone: () => void;
}

const EXPLANATION =
  "Drag rectangles on the page to mark each column of the article. Clips are merged left-to-right in the order listed below; drag a row to change the order. Mark a clip as a Header to stretch it full-width across the top above the columns.";

export function ClipPanel(props: Props) {
  const [fileName, setFileName] = useState(props.defaultName);
  const [caption, setCaption] = useState(props.defaultName);
  const [dragged, setDragged] = useState<number | null>(null);
  const [full, setFull] = useState(false);
  const [saving, setSaving] = useState(false);
  const args = { id: props.libraryId, relativePath: props.relativePath, pageNumber: props.page, regions: props.regions, caption, rotation: props.rotation };
  const preview = useClipPreview(args, props.holding);
  const editing = fileName !== caption;
  const regions = props.regions;
  const setRegion = (index: number, change: Partial<ClipRegion>) => props.onRegions(regions.map((r, i) => (i === index ? { ...r, ...change } : r)));

  const save = async () => {
    setSaving(true);
    try {
      await invoke("library_clip", { ...clipRequest(args), fileName: fileName.trim() || props.defaultName });
    } catch (error) {
      appStore().getState().addLog({ level: "error", message: `Clip failed: ${error instanceof Error ? error.message : String(error)}` });
    } finally {
      setSaving(false);
    }
  };

  return (
    <aside className="clip-panel card" aria-label="Clip article">
      <header className="clip-panel-head">
        <h3 className="section-title">Clip article</h3>
        <button type="button" className="icon-button is-small" title="Exit clip mode" aria-label="Exit clip mode" onClick={props.onDone}>
          ×
        </button>
      </header>
      <p className="clip-note">{EXPLANATION}</p>
      {regions.length === 0 ? (
        <p className="library-muted">No clips yet. Drag on the page to start.</p>
      ) : (
        <ol className="clip-list">
          {regions.map((region, index) => (
            <li
              key={region.id}
              className="clip-row"
              draggable
              title="Drag to change the merge order"
              onDragStart={() => setDragged(index)}
              onDragOver={(event) => event.preventDefault()}
              onDrop={() => dragged !== null && props.onRegions(reordered(regions, dragged, index))}
            >
              <span className="clip-grip" aria-hidden="true">⋮⋮</span>
              <span className="clip-row-label">{regionLabel(region, index)}</span>
              <button
                type="button"
                className={`chip${region.isHeader ? " is-on" : ""}`}
                title={region.isHeader ? "This clip spans the top as a header. Click to make it a column" : "Make this clip a full-width header across the top"}
                onClick={() => setRegion(index, { isHeader: !region.isHeader })}
              >
                Header
              </button>
              <button type="button" className="icon-button is-small" title="Remove this clip" aria-label="Remove this clip" onClick={() => props.onRegions(regions.filter((_, i) => i !== index))}>
                ×
              </button>
            </li>
          ))}
        </ol>
      )}
      {regions.length > 0 && (
        <button type="button" className="text-button is-small" onClick={() => props.onRegions([])}>
          Clear all clips
        </button>
      )}

      <section className="clip-section">
        <div className="clip-rotate-head">
          <span className="field-label">Rotate page</span>
          <span className="clip-angle">{rotationLabel(props.rotation)}</span>
          {props.rotation !== 0 && (
            <button type="button" className="text-button is-small" title="Reset rotation" onClick={() => props.onRotation(0)}>
              Reset
            </button>
          )}
          <button type="button" className="icon-button is-small" title="Rotate −0.25°" aria-label="Rotate −0.25°" onClick={() => props.onRotation(clampRotation(props.rotation - ROTATION_STEP))}>
            ◀
          </button>
          <button type="button" className="icon-button is-small" title="Rotate +0.25°" aria-label="Rotate +0.25°" onClick={() => props.onRotation(clampRotation(props.rotation + ROTATION_STEP))}>
            ▶
          </button>
        </div>
        <input
          type="range"
          className="clip-slider"
          title="Drag to deskew (quarter-degree steps)"
          min={-ROTATION_LIMIT}
          max={ROTATION_LIMIT}
          step={ROTATION_STEP}
          value={props.rotation}
          onPointerDown={() => props.onHolding(true)}
          onPointerUp={() => props.onHolding(false)}
          onChange={(event) => props.onRotation(clampRotation(Number(event.target.value)))}
        />
        <p className="field-hint">Subtle rotation (quarter-degree steps) to straighten crooked scans. The clip box stays straight; the page rotates beneath it.</p>
      </section>

      <label className="field clip-section">
        <span className="field-label">Filename</span>
        <input
          className="input"
          value={fileName}
          onChange={(event) => setFileName(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && setCaption(fileName)}
          onBlur={() => setCaption(fileName)}
        />
        <span className="field-hint">{editing ? "Press Enter to update the preview caption." : "Saved as PNG. Pre-filled from the source PDF - edit to taste."}</span>
      </label>

      <section className="clip-section">
        <span className="field-label">Preview</span>
        {preview.error && <p className="callout is-error">{preview.error}</p>}
        {preview.url ? (
          <>
            <button type="button" className="clip-preview" onClick={() => setFull(true)}>
              <img src={preview.url} alt="Clip preview" />
            </button>
            <span className="field-hint">Click the preview to view it full size.</span>
          </>
        ) : (
          <p className="library-muted">{preview.building ? "Building preview…" : "No clips yet. Drag on the page to start."}</p>
        )}
      </section>

      <footer className="clip-foot">
        <button type="button" className="secondary-button" onClick={props.onDone}>
          Done
        </button>
        <button type="button" className="primary-button" disabled={regions.length === 0 || preview.building || saving} onClick={() => void save()}>
          Save PNG
        </button>
      </footer>
      {full && preview.url && <ClipPreviewFull url={preview.url} width={preview.width} height={preview.height} onClose={() => setFull(false)} />}
    </aside>
  );
}
