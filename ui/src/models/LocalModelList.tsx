// The several-models picker for the local server, whose models are not in the catalogue: the
// typed name is added as it stands, and the chosen names are listed with a remove button each.

import { addLocalLabel } from "./pickerRules";

export interface LocalModelListProps {
  chosen: readonly string[];
  text: string;
  canAdd: boolean;
  onAdd: () => void;
  onRemove: (name: string) => void;
  onClear: () => void;
}

const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

export function LocalModelList({ chosen, text, canAdd, onAdd, onRemove, onClear }: LocalModelListProps) {
  return (
    <div className="model-local">
      {text.trim() !== "" && (
        <button type="button" className="model-add-custom" disabled={!canAdd} onMouseDown={keepFocus} onClick={onAdd}>
          {addLocalLabel(text)}
        </button>
      )}
      {chosen.length === 0 ? (
        <p className="model-empty">Type a model name and press Enter to add</p>
      ) : (
        <>
          <div className="model-local-head">
            <span>Selected models ({chosen.length})</span>
            <button type="button" className="model-clear" onMouseDown={keepFocus} onClick={onClear}>
              Clear all
            </button>
          </div>
          <ul className="model-local-list">
            {chosen.map((name) => (
              <li key={name} className="model-local-item">
                <span className="model-name">{name}</span>
                <button
                  type="button"
                  className="icon-button model-remove"
                  aria-label={`Remove ${name}`}
                  title="Remove"
                  onMouseDown={keepFocus}
                  onClick={() => onRemove(name)}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
