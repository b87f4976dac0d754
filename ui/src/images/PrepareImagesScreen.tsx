// The Prepare Images screen (view "image-prep"): the queue's images one at a time with their
// edits, which are stored per file and applied only when a page is sent.

import { useState } from "react";

import { invoke } from "../bootstrap/bridge";
import { appStore, useAppState } from "../state/store";
import type { QueueFile } from "../state/types";
import { AdjustPanel } from "./AdjustPanel";
import { defaultCrop, reframeEdits, turnCrop } from "./prepareRules";
import { PreviewPane } from "./PreviewPane";
import { ThumbnailColumn } from "./ThumbnailColumn";
import { neutralEdits, type CropRect } from "./types";
import { usePrepareKeys } from "./usePrepareKeys";
import { cachePreview, fetchPreview } from "./usePreviewPicture";
import "./prepare.css";

const store = () => appStore().getState();
const backToQueue = () => store().setView("queue");

async function smartAdjustAll(images: readonly QueueFile[]): Promise<void> {
  for (const file of images) {
    try {
      const edits = await invoke("image_smart_adjust_all", { path: file.path });
      store().setFileEdits(file.id, edits);
      cachePreview(file.id, edits, await fetchPreview(file, edits));
    } catch (error) {
      console.error("Smart crop all failed:", error);
    }
  }
}

function EmptyScreen() {
  return (
    <main className="prep-empty" data-view-shown="image-prep">
      <h1>No images to prepare</h1>
      <button type="button" className="primary-button" onClick={backToQueue}>
        Back to Queue
      </button>
    </main>
  );
}

function PrepareHeader({ index, count, adjustingAll, runAll }: { index: number; count: number; adjustingAll: boolean; runAll: () => void }) {
  return (
    <header className="prep-header">
      <button type="button" className="text-button" onClick={backToQueue}>
        ← Back
      </button>
      <h1>
        Prepare Images <span className="prep-count">{index + 1} of {count}</span>
      </h1>
      <button
        type="button"
        className="icon-button is-outlined is-round"
        title="How image preparation works"
        aria-label="How image preparation works"
        onClick={() => store().openHelp("image-preparation", "smart-adjust")}
      >
        ?
      </button>
      <div className="prep-header-actions">
        <button type="button" className="secondary-button" disabled={adjustingAll} onClick={runAll}>
          {adjustingAll ? "Adjusting…" : "Smart Adjust All"}
        </button>
        <button type="button" className="text-button" onClick={() => store().clearAllFileEdits()}>
          Reset All
        </button>
        <button type="button" className="primary-button" onClick={backToQueue}>
          Done
        </button>
      </div>
    </header>
  );
}

export function PrepareImagesScreen() {
  const files = useAppState((state) => state.files);
  const storedIndex = useAppState((state) => state.imagePrepIndex);
  const images = files.filter((file) => file.type === "image");
  const index = Math.min(storedIndex, Math.max(0, images.length - 1));
  const file = images[index];
  const [cropMode, setCropMode] = useState(false);
  const [cropDraft, setCropDraft] = useState<CropRect>(defaultCrop);
  const [adjusting, setAdjusting] = useState(false);
  const [adjustingAll, setAdjustingAll] = useState(false);
  const [cropNotice, setCropNotice] = useState<string | null>(null);

  // Edits replaced from outside the crop control leave no rectangle on screen to be stored later.
  const leaveCrop = () => {
    setCropMode(false);
    setCropNotice(null);
  };
  const go = (next: number) => {
    if (next < 0 || next >= images.length) return;
    leaveCrop();
    store().setImagePrepIndex(next);
  };
  usePrepareKeys({ previous: () => go(index - 1), next: () => go(index + 1), back: backToQueue });
  if (!file) return <EmptyScreen />;

  const edits = { ...neutralEdits, ...file.edits };
  const update = (partial: Partial<typeof edits>) => store().updateFileEdits(file.id, partial);
  const smartAdjust = async () => {
    leaveCrop();
    setAdjusting(true);
    try {
      store().setFileEdits(file.id, (await invoke("image_smart_adjust", { path: file.path })).edits);
    } catch (error) {
      console.error("Smart crop failed:", error);
    } finally {
      setAdjusting(false);
    }
  };
  const runAll = async () => {
    leaveCrop();
    setAdjustingAll(true);
    await smartAdjustAll(images);
    setAdjustingAll(false);
  };

  return (
    <div className="prep" data-view-shown="image-prep">
      <PrepareHeader index={index} count={images.length} adjustingAll={adjustingAll} runAll={() => void runAll()} />
      <div className="prep-body">
        <ThumbnailColumn images={images} index={index} go={go} />
        <PreviewPane
          file={file}
          cropMode={cropMode}
          cropDraft={cropDraft}
          changeCrop={setCropDraft}
          commitCrop={(crop) => {
            setCropDraft(crop);
            update({ crop });
          }}
        />
        <AdjustPanel
          file={file}
          index={index}
          count={images.length}
          go={go}
          smartAdjust={() => void smartAdjust()}
          adjusting={adjusting}
          update={update}
          rotate={(quarter) => {
            update(reframeEdits(edits, { quarter }).partial);
            setCropDraft(turnCrop(cropDraft, quarter));
          }}
          straighten={(deskewAngle) => {
            const { partial, notice } = reframeEdits(edits, { deskewAngle });
            update(partial);
            if (!notice) return;
            setCropNotice(notice);
            setCropMode(false);
          }}
          cropMode={cropMode}
          cropNotice={cropNotice}
          startCrop={() => {
            setCropDraft(edits.crop ?? defaultCrop);
            setCropNotice(null);
            setCropMode(true);
          }}
          finishCrop={() => {
            // The rectangle on screen is what the user accepted, also when it was not moved.
            if (!edits.crop) update({ crop: cropDraft });
            setCropMode(false);
          }}
          removeCrop={() => {
            store().setFileEdits(file.id, { ...edits, crop: undefined });
            leaveCrop();
          }}
          applyToAll={() => store().applyEditsToAllFiles(edits)}
          reset={() => {
            store().clearFileEdits(file.id);
            leaveCrop();
          }}
        />
      </div>
    </div>
  );
}
