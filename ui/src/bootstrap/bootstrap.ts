// Everything the page does before the application's screens load, in this order: connect to
// the host, publish the platform object, then hand over to the screens.

import { connectBridge } from "./bridge";
import { publishPlatform } from "./platform";

export async function bootstrap(loadScreens: () => void): Promise<void> {
  const bridge = await connectBridge();
  publishPlatform(bridge.available);
  loadScreens();
}
