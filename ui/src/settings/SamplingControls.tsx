// Temperature and max tokens: a check box that switches each on (on when unset) and a slider
// that is disabled while it is off.

import type { ModelSettings } from "../state/types";

interface SliderRowProps {
  label: string;
  enabled: boolean;
  value: number;
  min: number;
  max: number;
  step: number;
  onEnable: (enabled: boolean) => void;
  onValue: (value: number) => void;
}

function SliderRow({ label, enabled, value, min, max, step, onEnable, onValue }: SliderRowProps) {
  return (
    <div className={`settings-slider${enabled ? "" : " is-off"}`}>
      <label className="settings-check">
        <input type="checkbox" checked={enabled} onChange={(event) => onEnable(event.target.checked)} />
        <span>
          {label}: {value}
        </span>
      </label>
      <input
        type="range"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        disabled={!enabled}
        onChange={(event) => onValue(Number(event.target.value))}
      />
    </div>
  );
}

export function SamplingControls({
  model,
  change,
}: {
  model: ModelSettings;
  change: (partial: Partial<ModelSettings>) => void;
}) {
  return (
    <div className="settings-sampling">
      <SliderRow
        label="Temperature"
        enabled={model.temperatureEnabled !== false}
        value={model.temperature}
        min={0}
        max={1}
        step={0.1}
        onEnable={(temperatureEnabled) => change({ temperatureEnabled })}
        onValue={(temperature) => change({ temperature })}
      />
      <SliderRow
        label="Max Tokens"
        enabled={model.maxTokensEnabled !== false}
        value={model.maxTokens}
        min={1000}
        max={16000}
        step={1000}
        onEnable={(maxTokensEnabled) => change({ maxTokensEnabled })}
        onValue={(maxTokens) => change({ maxTokens })}
      />
    </div>
  );
}
