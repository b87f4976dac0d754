// The window's root: picks the layout (waiting, first run, full window, standard) and draws the
// header, the current screen and the footer around it.

import { bridge } from "../bootstrap/bridge";
import { IntakeArea } from "../images/IntakeArea";
import { PrepareImagesScreen } from "../images/PrepareImagesScreen";
import { ProcessingView } from "../processing/ProcessingView";
import { ResultsScreen } from "../processing/ResultsScreen";
import { TaskBar } from "../processing/TaskBar";
import { hasAppStore } from "../state/store";
import { ApiKeyCard, shouldShowApiKeyCard } from "./ApiKeyCard";
import { FadeSwitch } from "./FadeSwitch";
import { FirstRunScreen } from "./FirstRunScreen";
import { Footer } from "./Footer";
import { Header } from "./Header";
import { usePageTheme } from "./usePageTheme";
import { useShellModel, type ShellModel } from "./useShellModel";
import { useWorkingFolder } from "./useWorkingFolder";
import { ViewPlaceholder } from "./ViewPlaceholder";
import { WaitingScreen } from "./WaitingScreen";
import { rootLayout, type ViewName } from "./views";
import "./shell.css";

function Screen({ view, model }: { view: ViewName; model: ShellModel }) {
  if (view === "processing") return <ProcessingView />;
  if (view === "results") return <ResultsScreen />;
  if (view !== "queue") return <ViewPlaceholder view={view} />;
  const provider = model.selectedProvider;
  return (
    <>
      {shouldShowApiKeyCard(provider, model.apiKeyFor(provider), model.apiKeyAlertDismissed) && (
        <ApiKeyCard
          provider={provider}
          selectProvider={model.selectProvider}
          openSettings={() => model.setView("settings")}
          dismiss={model.dismissApiKeyAlert}
        />
      )}
      <IntakeArea />
    </>
  );
}

function Notice({ text }: { text: string }) {
  return (
    <main className="first-run">
      <p className="notice" role="alert">
        {text}
      </p>
    </main>
  );
}

export function App() {
  if (!bridge().available) {
    return <Notice text="Quillmark runs inside its desktop application. Start it with the quillmark command." />;
  }
  if (!hasAppStore()) return <Notice text="The settings could not be loaded. Close this window and open it again." />;
  return <Shell />;
}

function Shell() {
  const model = useShellModel();
  const workingFolder = useWorkingFolder();
  const theme = usePageTheme(model.theme);
  const layout = rootLayout({
    starting: workingFolder.restoring,
    showSetupWizard: true,
    hasWorkingFolder: workingFolder.folder !== null,
    view: model.view,
  });
  if (layout === "waiting") return <WaitingScreen rememberedView={model.view} />;
  if (layout === "first-run") {
    return <FirstRunScreen theme={theme} choose={workingFolder.choose} version={model.version} />;
  }
  if (layout === "full-window") {
    return (
      <div className="shell-full">
        {model.view === "image-prep" ? <PrepareImagesScreen /> : <ViewPlaceholder view={model.view} />}
        <TaskBar />
      </div>
    );
  }
  return (
    <div className="shell">
      <div className="shell-column">
        <Header
          view={model.view}
          theme={theme}
          remoteBatchCount={model.remoteBatchCount}
          libraryCleanupCount={model.libraryCleanupCount}
          setView={model.setView}
          openHelp={model.openHelp}
        />
        <main className="shell-main">
          <FadeSwitch viewKey={model.view} render={(view) => <Screen view={view as ViewName} model={model} />} />
        </main>
      </div>
      <Footer version={model.version} />
      <TaskBar />
    </div>
  );
}
