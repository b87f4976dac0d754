// The Library's records as the host sends them.

/** A registered library (the registry's record). */
export interface LibraryFolder {
  id: string;
  name: string;
  recursive: boolean;
  createdAt: string;
  fileCount?: number;
  lastIndexedAt?: string;
}

export interface BuildFailure {
  relativePath: string;
  reason: string;
}

/** The progress of a count or a build of one library ("libraryPrecache" in the store). */
export interface LibraryPrecache {
  phase: "enumerating" | "building" | "done";
  enumerated: number;
  scanned: number;
  built: number;
  skipped: number;
  failed: number;
  total: number | null;
  currentFile: string;
  etaSeconds: number | null;
  startedAt: number;
  recentFailures: BuildFailure[];
}
