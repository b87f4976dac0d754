// The application's version from the host, or null until it answers (or when it cannot).

import { useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";

export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    invoke("app_info", {})
      .then((info) => setVersion(info.version))
      .catch(() => setVersion(null));
  }, []);
  return version;
}
