// Writes that must land in the order they were made. The host runs every command on a thread
// of its own, so two quick writes of the same thing (the settings, one API key) can overtake
// each other and leave the older value stored. Here one write per key is in flight at a time;
// changes made meanwhile wait, and only the newest of them is sent.

type Send = () => Promise<unknown>;
type Failed = (error: unknown) => void;

interface Lane {
  next: { send: Send; failed: Failed } | null;
}

export class OrderedWrites {
  private readonly lanes = new Map<string, Lane>();

  write(key: string, send: Send, failed: Failed): void {
    const running = this.lanes.get(key);
    if (running) {
      running.next = { send, failed };
      return;
    }
    const lane: Lane = { next: { send, failed } };
    this.lanes.set(key, lane);
    void this.drain(key, lane);
  }

  private async drain(key: string, lane: Lane): Promise<void> {
    while (lane.next) {
      const { send, failed } = lane.next;
      lane.next = null;
      try {
        await send();
      } catch (error) {
        failed(error);
      }
    }
    this.lanes.delete(key);
  }
}
