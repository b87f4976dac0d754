// Every interface test sees the provider table the core gives (the host's providers_table test
// checks the fixture against it).

import providers from "../../tests/fixtures/providers.json";
import { type ProviderInfo, setProviderTable } from "./state/providers";

setProviderTable(providers as ProviderInfo[]);
