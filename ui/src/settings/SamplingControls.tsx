// Temperature and max tokens: a check box that switches each on (on when unset) and a slider
// that is disabled while it is off. The sliders' ranges come from the core.

import type { NumberRange } from "../bootstrap/commands";
import type { ModelSettings } from "../state/types";
import { useSettingsLimits } from "./useSettingsDefaults";

interface SliderRowProps {
  label: string;
  enabled: boolean;
  value: number;
  range: NumberRange | undefined;
  onEnable: (enabled: boolean) => void;
  onValue: (value: number) => void;
}

function SliderRow({ label, enabled, value, range, onEnable, onValue }: SliderRowProps) {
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
        min={range?.min}
        max={range?.max}
        step={range?.step}
        value={value}
        disabled={!enabled || !range}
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
  const limits = useSettingsLimits();
  return (
    <div className="settings-sampling">
      <SliderRow
        label="Temperature"
        enabled={model.temperatureEnabled !== false}
        value={model.temperature}
        range={limits?.temperature}
        onEnable={(temperatureEnabled) => change({ temperatureEnabled })}
        onValue={(temperature) => change({ temperature })}
      />
      <SliderRow
        label="Max Tokens"
        enabled={model.maxTokensEnabled !== false}
        value={model.maxTokens}
        range={limits?.maxTokens}
        onEnable={(maxTokensEnabled) => change({ maxTokensEnabled })}
        onValue={(maxTokens) => change({ maxTokens })}
      />
    </div>
  );
}
