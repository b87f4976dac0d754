// The window's root: picks the layout (waiting, first run, full window, standard) and draws the
// header, the current screen and the footer around it.

import { useEffect, useState } from "react";

import { bridge } from "../bootstrap/bridge";
import { AddToGroupDialog } from "../groups/AddToGroupDialog";
import { GroupView } from "../groups/GroupView";
import { HelpView } from "../help/HelpView";
import { PrepareImagesScreen } from "../images/PrepareImagesScreen";
import { LibraryBrowser } from "../library/browser/LibraryBrowser";
import { LibraryView } from "../library/LibraryView";
import { DocumentViewer } from "../library/viewer/DocumentViewer";
import { NewScreen } from "../processing/NewScreen";
import { ProcessingView } from "../processing/ProcessingView";
import { ResultsScreen } from "../processing/ResultsScreen";
import { EditorScreen } from "../review/EditorScreen";
import { SettingsView } from "../settings/SettingsView";
import { TaskBar } from "../processing/TaskBar";
import { TranscriptionsView } from "../transcriptions/TranscriptionsView";
import { hasAppStore, useAppState } from "../state/store";
import { ApiKeyCard, shouldShowApiKeyCard } from "./ApiKeyCard";
import { FadeSwitch } from "./FadeSwitch";
import { FirstRunScreen } from "./FirstRunScreen";
import { Footer } from "./Footer";
import { Header } from "./Header";
import { usePageTheme } from "./usePageTheme";
import { useShellModel, type ShellModel } from "./useShellModel";
import { useWorkingFolder, type WorkingFolderState } from "./useWorkingFolder";
import { ViewPlaceholder } from "./ViewPlaceholder";
import { WaitingScreen } from "./WaitingScreen";
import { WorkingFolderBanner } from "./WorkingFolderBanner";
import { rootLayout, type ViewName } from "./views";
import "./shell.css";

interface ScreenProps {
  view: ViewName;
  model: ShellModel;
  workingFolder: WorkingFolderState;
  hasFolder: boolean;
}

function Screen({ view, model, workingFolder, hasFolder }: ScreenProps) {
  if (view === "processing") return <ProcessingView />;
  if (view === "results") return <ResultsScreen />;
  if (view === "settings") return <SettingsView />;
  if (view === "help") return <HelpView />;
  if (view === "editor") return <EditorScreen />;
  if (view === "library") return <LibraryView />;
  if (view === "library-group") return <GroupView />;
  if (view === "library-browse") return <LibraryBrowser />;
  if (view === "batches") return <TranscriptionsView />;
  if (view !== "queue") return <ViewPlaceholder view={view} />;
  const provider = model.selectedProvider;
  const showCard = shouldShowApiKeyCard(provider, model.apiKeyFor(provider), model.apiKeyAlertDismissed);
  return (
    <NewScreen
      banner={hasFolder ? null : <WorkingFolderBanner choose={workingFolder.choose} />}
      apiKeyCard={
        showCard && (
          <ApiKeyCard
            provider={provider}
            selectProvider={model.selectProvider}
            openSettings={() => model.setView("settings")}
            dismiss={model.dismissApiKeyAlert}
          />
        )
      }
    />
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
  const hasFolder = useAppState((state) => state.hasWorkingDirectory);
  // The first-run screen is for a window that starts without a folder; a folder lost later
  // (disconnected in Settings) shows the New screen's banner instead.
  const [showSetupWizard, setShowSetupWizard] = useState(true);
  useEffect(() => {
    if (hasFolder) setShowSetupWizard(false);
  }, [hasFolder]);
  const layout = rootLayout({
    starting: workingFolder.restoring,
    showSetupWizard,
    hasWorkingFolder: hasFolder,
    view: model.view,
  });
  if (layout === "waiting") return <WaitingScreen rememberedView={model.view} />;
  if (layout === "first-run") {
    return <FirstRunScreen theme={theme} choose={workingFolder.choose} version={model.version} />;
  }
  if (layout === "full-window") {
    return (
      <div className="shell-full">
        {model.view === "image-prep" ? <PrepareImagesScreen /> : model.view === "library-doc" ? <DocumentViewer /> : <ViewPlaceholder view={model.view} />}
        <AddToGroupDialog />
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
          <FadeSwitch
            viewKey={model.view}
            render={(view) => (
              <Screen view={view as ViewName} model={model} workingFolder={workingFolder} hasFolder={hasFolder} />
            )}
          />
        </main>
      </div>
      <Footer version={model.version} />
      <AddToGroupDialog />
      <TaskBar />
    </div>
  );
}
