// The right panel of Prepare Images: navigation, Smart Adjust, rotation, straightening, crop,
// the tone sliders, grayscale, and copying or removing this image's edits.

import type { QueueFile } from "../state/types";
import { EditSlider } from "./EditSlider";
import { hasEdits, straightenLimits } from "./prepareRules";
import { neutralEdits, type ImageEdits } from "./types";

export interface AdjustPanelProps {
  file: QueueFile;
  index: number;
  count: number;
  go: (index: number) => void;
  smartAdjust: () => void;
  adjusting: boolean;
  update: (partial: Partial<ImageEdits>) => void;
  rotate: (quarter: -90 | 90) => void;
  straighten: (deskewAngle: number) => void;
  cropMode: boolean;
  /** Why the crop is gone, when a change of the page's frame took it away. */
  cropNotice: string | null;
  startCrop: () => void;
  finishCrop: () => void;
  removeCrop: () => void;
  applyToAll: () => void;
  reset: () => void;
}

function CropControls({
  edits,
  cropMode,
  cropNotice,
  startCrop,
  finishCrop,
  removeCrop,
}: Pick<AdjustPanelProps, "cropMode" | "cropNotice" | "startCrop" | "finishCrop" | "removeCrop"> & { edits: ImageEdits }) {
  return (
    <div className="panel-group">
      <h3 className="overline">Crop</h3>
      <div className="panel-row">
        {!edits.crop && !cropMode && (
          <button type="button" className="secondary-button" onClick={startCrop}>
            Select Area
          </button>
        )}
        {(edits.crop || cropMode) && (
          <>
            {cropMode ? (
              <button type="button" className="primary-button" onClick={finishCrop}>
                Done
              </button>
            ) : (
              <button type="button" className="secondary-button" onClick={startCrop}>
                Edit
              </button>
            )}
            <button type="button" className="text-button" title="Remove crop" aria-label="Remove crop" onClick={removeCrop}>
              Remove
            </button>
          </>
        )}
      </div>
      {cropMode && <p className="panel-hint">Drag corners or edges to resize crop area</p>}
      {cropNotice && (
        <p className="callout crop-notice" role="status">
          {cropNotice}
        </p>
      )}
    </div>
  );
}

export function AdjustPanel(props: AdjustPanelProps) {
  const { file, index, count, go, update } = props;
  const edits = { ...neutralEdits, ...file.edits };
  const edited = hasEdits(file.edits);
  return (
    <aside className="prep-panel" aria-label="Adjustments">
      <div className="panel-row panel-nav">
        <button type="button" className="secondary-button" disabled={index <= 0} onClick={() => go(index - 1)}>
          Previous
        </button>
        <button type="button" className="secondary-button" disabled={index >= count - 1} onClick={() => go(index + 1)}>
          Next
        </button>
      </div>
      <div className="panel-group">
        <button type="button" className="primary-button wide" disabled={props.adjusting} onClick={props.smartAdjust}>
          Smart Adjust
        </button>
        <p className="panel-hint">Automatically optimizes your image</p>
      </div>
      <div className="panel-group">
        <h3 className="overline">Rotate</h3>
        <div className="panel-row">
          <button type="button" className="secondary-button" onClick={() => props.rotate(-90)}>
            Left
          </button>
          <button type="button" className="secondary-button" onClick={() => props.rotate(90)}>
            Right
          </button>
        </div>
        {edits.rotation !== 0 && <p className="panel-hint">Current: {edits.rotation}°</p>}
      </div>
      <div className="panel-group">
        <EditSlider
          label="Straighten"
          value={edits.deskewAngle}
          min={straightenLimits.min}
          max={straightenLimits.max}
          step={straightenLimits.step}
          format={(value) => `${value.toFixed(1)}°`}
          commit={props.straighten}
        />
      </div>
      <CropControls
        edits={edits}
        cropMode={props.cropMode}
        cropNotice={props.cropNotice}
        startCrop={props.startCrop}
        finishCrop={props.finishCrop}
        removeCrop={props.removeCrop}
      />
      <div className="panel-group">
        <EditSlider label="Brightness" value={edits.brightness} min={-100} max={100} commit={(brightness) => update({ brightness })} />
        <EditSlider label="Contrast" value={edits.contrast} min={-100} max={100} commit={(contrast) => update({ contrast })} />
        <EditSlider label="Adaptive Contrast" value={edits.localContrast} min={0} max={100} commit={(localContrast) => update({ localContrast })} />
        <EditSlider label="Sharpen" value={edits.sharpen ?? 0} min={0} max={100} commit={(sharpen) => update({ sharpen })} />
        <label className="switch-row">
          <span>Grayscale</span>
          <input type="checkbox" role="switch" checked={edits.grayscale} onChange={(event) => update({ grayscale: event.target.checked })} />
        </label>
      </div>
      <div className="panel-group panel-footer">
        <button type="button" className="secondary-button wide" disabled={!edited} onClick={props.applyToAll}>
          Apply to All Images
        </button>
        <button type="button" className="text-button wide" disabled={!edited} onClick={props.reset}>
          Reset This Image
        </button>
      </div>
    </aside>
  );
}
