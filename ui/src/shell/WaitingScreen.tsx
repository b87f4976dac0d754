import { waitingText, type ViewName } from "./views";

export function WaitingScreen({ rememberedView }: { rememberedView: ViewName }) {
  return (
    <main className="waiting" aria-busy="true">
      <span className="spinner" aria-hidden="true" />
      <p>{waitingText(rememberedView)}</p>
    </main>
  );
}
