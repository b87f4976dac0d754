import { useEffect, useState } from "react";

import { bridge, invoke } from "../bootstrap/bridge";

export function App() {
  const [version, setVersion] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    invoke("app_info", {}).then(
      (info) => setVersion(info.version),
      (error: Error) => setProblem(error.message),
    );
  }, []);

  return (
    <div className="app">
      <header className="app-header">
        <h1 className="app-title">Quillmark</h1>
        <span className="app-tagline">Historical documents into text</span>
      </header>
      <main className="app-main">
        {!bridge().available && (
          <p className="notice" role="alert">
            Quillmark runs inside its desktop application. Start it with the quillmark command.
          </p>
        )}
        {problem && bridge().available && <p className="notice" role="alert">{problem}</p>}
      </main>
      <footer className="app-footer" data-testid="version">
        {version ? `Version ${version}` : ""}
      </footer>
    </div>
  );
}
