// The Exports tab: the PDF export's page and type, and line positions for PAGE XML.

import { appStore, useAppState } from "../state/store";
import type { ExportSettings, Settings } from "../state/types";
import { OnOffSwitch, Section } from "./controls";

type Choice = { value: string; label: string };

const EXPORT_CHOICES: ReadonlyArray<{ field: keyof ExportSettings; title: string; choices: Choice[] }> = [
  {
    field: "pageSize",
    title: "Page Size",
    choices: [
      { value: "letter", label: "Letter (8.5×11)" },
      { value: "a4", label: "A4 (International)" },
    ],
  },
  {
    field: "fontSize",
    title: "Font Size",
    choices: [
      { value: "small", label: "Small (10pt)" },
      { value: "medium", label: "Medium (12pt)" },
      { value: "large", label: "Large (14pt)" },
    ],
  },
  {
    field: "fontFamily",
    title: "Font Family",
    choices: [
      { value: "sans-serif", label: "Sans Serif (Helvetica)" },
      { value: "serif", label: "Serif (Times)" },
    ],
  },
];

const LINE_POSITIONS_NOTE =
  "Asks the model to mark where each line of its transcription sits on the page, so PAGE XML exports place every line. " +
  "Only some models can mark positions, and asking for them adds to the cost of each page. Positions are estimates: " +
  "check them in the editor, where each line's box is shown. Pages sent as provider batch jobs do not get them.";
const HOST_NOTE = " In this app, printed pages also get positions from the computer's own text recognition, with any model, at no extra cost.";

function ExportChoices() {
  const exports = useAppState((state) => state.settings.exports);
  const change = (field: keyof ExportSettings, value: string) =>
    appStore().getState().updateSettings({ exports: { ...appStore().getState().settings.exports, [field]: value } });
  return (
    <>
      {EXPORT_CHOICES.map(({ field, title, choices }) => (
        <Section key={field} title={title}>
          <div className="settings-segments" role="radiogroup" aria-label={title}>
            {choices.map((choice) => (
              <label key={choice.value} className={`settings-radio${exports[field] === choice.value ? " is-checked" : ""}`}>
                <input
                  type="radio"
                  name={field}
                  value={choice.value}
                  checked={exports[field] === choice.value}
                  onChange={() => change(field, choice.value)}
                />
                <span>{choice.label}</span>
              </label>
            ))}
          </div>
        </Section>
      ))}
    </>
  );
}

export function ExportsTab({ defaults }: { defaults: Settings | null }) {
  const linePositions = useAppState((state) => state.settings.linePositions);
  const reset = () => {
    if (!defaults || !window.confirm("Reset export settings to defaults?")) return;
    appStore().getState().updateSettings({ exports: { ...defaults.exports } });
  };
  return (
    <div className="settings-exports">
      <ExportChoices />
      <Section
        title="PAGE XML"
        aside={
          <OnOffSwitch
            on={linePositions}
            label="Record where each line is on the page"
            onChange={(on) => appStore().getState().updateSettings({ linePositions: on })}
          />
        }
      >
        <p className="settings-strong">Record where each line is on the page</p>
        <p className="settings-muted">
          {LINE_POSITIONS_NOTE}
          {HOST_NOTE}
        </p>
      </Section>
      <div className="settings-reset-row">
        <button type="button" className="danger-button settings-danger" disabled={!defaults} onClick={reset}>
          Reset Exports to Defaults
        </button>
      </div>
    </div>
  );
}
