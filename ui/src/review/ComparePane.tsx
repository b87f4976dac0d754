// The right-hand side of the compare view: the target's text to read or correct, with its own
// save, and the switch to the difference view.

import type { Compare } from "./useCompare";
import { PRIMARY_TARGET } from "./useCompare";
import { paneTitle } from "./editorRules";
import { TextPane } from "./TextPane";

export function compareTitle(compare: Compare): string {
  const target = compare.target;
  if (!target) return "";
  return paneTitle(target.versionId === PRIMARY_TARGET ? "Primary" : "Version", target.model);
}

export function saveLabel(compare: Compare): string {
  if (compare.saving) return "Saving...";
  return compare.modified ? "Save" : "Saved";
}

export function ComparePane({ compare, notice, date }: { compare: Compare; notice: string | null; date: string }) {
  if (!compare.target) return null;
  return (
    <div className="compare-pane">
      <TextPane
        label="Compared text"
        heading={`${compareTitle(compare)} · ${date}`}
        fileName=""
        model={compare.target.model}
        text={compare.text}
        modified={compare.modified}
        saving={compare.saving}
        saved={false}
        notice={notice}
        highlights={null}
        current={null}
        editing
        setEditing={() => undefined}
        onChange={compare.change}
        onCaretLine={() => undefined}
        footer={
          <footer className="text-pane-foot">
            <button type="button" className="text-button is-small" onClick={() => compare.setShowDiff(!compare.showDiff)}>
              {compare.showDiff ? "Close Diff" : "Show Diff"}
            </button>
            <button type="button" className="primary-button is-small" disabled={!compare.modified || compare.saving} onClick={() => void compare.save()}>
              {saveLabel(compare)}
            </button>
          </footer>
        }
      />
      <button type="button" className="text-button is-small compare-close" onClick={compare.close}>
        Close
      </button>
    </div>
  );
}
