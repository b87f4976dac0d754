// The page's side of the host bridge: invoke() for commands, onHostEvent() for events.
// Inside the host, Qt WebChannel provides the channel object; in a plain browser there is none,
// and every call fails with "Native bridge unavailable (op: {command})".

import type { CommandArgs, CommandName, CommandReply } from "./commands";
import { bridgeUnavailable, errorFromHost } from "./hostError";

/** The object the host publishes for each window (see the host's BridgeChannel). */
export interface HostChannel {
  invoke(requestId: number, command: string, argsJson: string): void;
  replied: { connect(handler: (requestId: number, ok: boolean, payload: string) => void): void };
  hostEvent: { connect(handler: (name: string, payloadJson: string) => void): void };
}

type EventHandler = (payload: unknown) => void;

export class Bridge {
  private nextRequestId = 1;
  private readonly pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
  private readonly listeners = new Map<string, Set<EventHandler>>();

  constructor(private readonly channel: HostChannel | null) {
    channel?.replied.connect((requestId, ok, payload) => this.settle(requestId, ok, payload));
    channel?.hostEvent.connect((name, payloadJson) => this.dispatch(name, payloadJson));
  }

  get available(): boolean {
    return this.channel !== null;
  }

  invoke<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandReply<C>> {
    if (!this.channel) return Promise.reject(bridgeUnavailable(command));
    const requestId = this.nextRequestId++;
    return new Promise<CommandReply<C>>((resolve, reject) => {
      this.pending.set(requestId, { resolve: resolve as (v: unknown) => void, reject });
      this.channel!.invoke(requestId, command, JSON.stringify(args ?? {}));
    });
  }

  /** Calls `handler` for every host event of that name; returns the unsubscribe function. */
  onHostEvent(name: string, handler: EventHandler): () => void {
    let handlers = this.listeners.get(name);
    if (!handlers) this.listeners.set(name, (handlers = new Set()));
    handlers.add(handler);
    return () => handlers!.delete(handler);
  }

  private settle(requestId: number, ok: boolean, payload: string): void {
    const waiting = this.pending.get(requestId);
    if (!waiting) return;
    this.pending.delete(requestId);
    if (!ok) {
      waiting.reject(errorFromHost(payload));
      return;
    }
    try {
      waiting.resolve(payload === "" ? null : JSON.parse(payload));
    } catch {
      waiting.reject(new Error(`The host sent an unreadable reply`));
    }
  }

  private dispatch(name: string, payloadJson: string): void {
    const handlers = this.listeners.get(name);
    if (!handlers) return;
    let payload: unknown = null;
    try {
      payload = payloadJson === "" ? null : JSON.parse(payloadJson);
    } catch {
      return;
    }
    for (const handler of [...handlers]) handler(payload);
  }
}

declare global {
  interface Window {
    /** Set by the host before the page loads; absent in a plain browser. */
    __qmHostBridge?: Promise<HostChannel>;
  }
}

let current: Bridge | null = null;

/** Connects to the host once; resolves to a bridge without a channel outside the host. */
export async function connectBridge(): Promise<Bridge> {
  if (current) return current;
  const channel = window.__qmHostBridge ? await window.__qmHostBridge : null;
  current = new Bridge(channel);
  return current;
}

/** The connected bridge. Screens load after connectBridge() has resolved. */
export function bridge(): Bridge {
  if (!current) throw new Error("The bridge is not connected yet");
  return current;
}

export function invoke<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandReply<C>> {
  if (!current) return Promise.reject(bridgeUnavailable(command));
  return current.invoke(command, args);
}
