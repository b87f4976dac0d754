// The New screen's run bar: provider, models, live or batch mode, agents, the test run and
// Start. Every choice is stored in the settings at once; the bar keeps no state of its own.
// Buttons that cannot act now are aria-disabled rather than disabled, so their tooltips still
// show; their handlers check again.

import { ModelPicker } from "../models/ModelPicker";
import { appStore, useAppState } from "../state/store";
import type { ProviderId, Settings } from "../state/types";
import {
  AGENT_CHOICES,
  AGENTS_TOOLTIP,
  MODELS_TOOLTIP,
  NOW_TOOLTIP,
  PROVIDER_TOOLTIP,
  runProviders,
  TEST_RUN_TOOLTIP,
  batchTooltip,
  isBatchCapable,
  pickerPlaceholder,
} from "./runBarRules";
import { StartButton, type StartButtonProps } from "./StartButton";
import { TEST_RUN_PAGES } from "./testRunQueue";

const MAX_MODELS = 10;

function store(partial: Partial<Settings>): void {
  appStore().getState().updateSettings(partial);
}

function ModeSwitch({ provider, batchMode }: { provider: ProviderId; batchMode: boolean }) {
  return (
    <div className="mode-switch" role="group" aria-label="Run mode">
      <button type="button" title={NOW_TOOLTIP} aria-pressed={!batchMode} onClick={() => store({ runMode: "live" })}>
        Now
      </button>
      <button
        type="button"
        title={batchTooltip(provider)}
        aria-pressed={batchMode}
        onClick={() => store({ runMode: "batch" })}
      >
        Batch · ½ price
      </button>
    </div>
  );
}

export interface TestRunProps {
  shown: boolean;
  enabled: boolean;
  start: () => void;
}

export interface RunBarProps {
  batchMode: boolean;
  test: TestRunProps;
  start: StartButtonProps;
}

export function RunBar({ batchMode, test, start }: RunBarProps) {
  const provider = useAppState((state) => state.settings.selectedProvider);
  const models = useAppState((state) => state.settings.selectedModels);
  const threadCount = useAppState((state) => state.settings.threadCount);
  const primaryModel = useAppState((state) => state.settings.providers[provider]?.primaryModel.model ?? "");

  return (
    <section className="run-bar" aria-label="Run">
      <div className="run-bar-choices">
        <select
          className="select run-provider"
          aria-label="Provider"
          title={PROVIDER_TOOLTIP}
          value={provider}
          onChange={(event) => store({ selectedProvider: event.target.value as ProviderId })}
        >
          {runProviders().map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))}
        </select>
        <div className="run-models">
          <ModelPicker
            provider={provider}
            values={models}
            onChange={(selectedModels: string[]) => store({ selectedModels })}
            placeholder={pickerPlaceholder(primaryModel)}
            compact
            title={MODELS_TOOLTIP}
            maxModels={MAX_MODELS}
          />
        </div>
        {isBatchCapable(provider) && <ModeSwitch provider={provider} batchMode={batchMode} />}
        {!batchMode && (
          <label className="run-agents" title={AGENTS_TOOLTIP}>
            Agents
            <select className="select" value={threadCount} onChange={(event) => store({ threadCount: Number(event.target.value) })}>
              {AGENT_CHOICES.map((count) => (
                <option key={count} value={count}>
                  {count}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      <div className="run-bar-actions">
        {test.shown && (
          <button
            type="button"
            className="secondary-button test-run-button"
            title={TEST_RUN_TOOLTIP}
            aria-disabled={!test.enabled}
            onClick={test.start}
          >
            Test {TEST_RUN_PAGES} pages
          </button>
        )}
        <StartButton {...start} />
      </div>
    </section>
  );
}
