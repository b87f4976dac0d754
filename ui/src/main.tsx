import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/jetbrains-mono/400.css";
import "./shell/theme.css";
import "./shell/controls.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { bootstrap } from "./bootstrap/bootstrap";
import { App } from "./shell/App";

void bootstrap(() => {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
});
