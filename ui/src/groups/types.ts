// Groups as the host sends them: each group with the colour it is drawn in and how many of its
// files point to libraries no longer registered, and members with where they stand.

/** A file reference; a file is known by `libraryId` and `docHash`. */
export interface GroupMember {
  libraryId: string;
  docHash: string;
  relativePath: string;
  fileName: string;
  addedAt?: string;
}

export interface LibraryGroup {
  id: string;
  name: string;
  createdAt: string;
  color?: string;
  members: GroupMember[];
  /** The colour every screen draws the group in: its own, else the palette entry its id picks. */
  displayColor: string;
  unavailableCount: number;
}

export type MemberState = "available" | "libraryMissing" | "fileMissing";

export interface ResolvedMember extends GroupMember {
  state: MemberState;
  libraryName: string;
}

export interface GroupMembersReply {
  group: LibraryGroup;
  members: ResolvedMember[];
}

/** A file the add-to-group dialog works on. */
export type GroupTarget = Omit<GroupMember, "addedAt">;
