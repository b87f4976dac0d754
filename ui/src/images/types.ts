// The page-image records as the core sends them (core/images): the image-edits record and the
// parts of a queued document the queue and the Prepare Images screen read.

export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ImageEdits {
  rotation: number;
  deskewAngle: number;
  crop?: CropRect;
  brightness: number;
  contrast: number;
  grayscale: boolean;
  sharpen?: number;
  localContrast: number;
}

export type FileKind = "image" | "pdf";

export interface QueueFileView {
  id: string;
  name: string;
  type: FileKind;
  pageCount?: number;
  edits?: ImageEdits;
}

export const neutralEdits: ImageEdits = {
  rotation: 0,
  deskewAngle: 0,
  brightness: 0,
  contrast: 0,
  grayscale: false,
  sharpen: 0,
  localContrast: 0,
};
