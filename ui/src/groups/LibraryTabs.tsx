// The tabs "Library" and "Groups" at the top of the Library view.

import { TabBar } from "../shell/TabBar";
import { appStore, useAppState } from "../state/store";

const TABS = [
  { id: "library", label: "Library" },
  { id: "groups", label: "Groups" },
] as const;

export function LibraryTabs() {
  const open = useAppState((state) => state.libraryTab);
  return <TabBar label="Library" tabs={TABS} open={open} choose={(tab) => appStore().setState({ libraryTab: tab })} />;
}
