// The export block's format buttons and the question PAGE XML asks before it can run. No React.

import type { ExportFormatId } from "../bootstrap/commands";

export interface ExportFormat {
  id: ExportFormatId;
  label: string;
  subtitle: string;
  /** Formats that read the original images say so while the source folder is not reachable. */
  needsSource: boolean;
}

export const EXPORT_FORMATS: readonly ExportFormat[] = [
  { id: "pdf-with-images", label: "PDF + Images", subtitle: "Images embedded", needsSource: true },
  { id: "txt-zip", label: "TXT Files", subtitle: "Individual files", needsSource: false },
  { id: "csv", label: "CSV", subtitle: "Spreadsheet", needsSource: false },
  { id: "pdf", label: "PDF Text", subtitle: "Text only", needsSource: false },
  { id: "txt", label: "TXT Merged", subtitle: "Single file", needsSource: false },
  { id: "page-xml", label: "PAGE XML", subtitle: "One file per page", needsSource: true },
];

export function formatSubtitle(format: ExportFormat, hasSource: boolean): string {
  return format.needsSource && !hasSource ? "Locate source first" : format.subtitle;
}

export const PAGE_XML_NEEDS_SOURCE =
  "PAGE XML records each page image\u2019s size, so it needs the original images. Choose their folder to export it.";
