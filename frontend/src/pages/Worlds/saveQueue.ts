// Saves of level.dat, one at a time. Two writes of one world at once would share the back end's
// temporary file, so a request made while a save runs waits in a single slot; a newer request
// replaces the waiting one, since every request carries the whole document.
import type { NbtRoot } from './levelDat';

export interface SaveRequest {
  path: string;
  version: number;
  data: NbtRoot;
}

export class SaveQueue {
  private running = false;
  private waiting: SaveRequest | null = null;

  constructor(
    private readonly write: (request: SaveRequest) => Promise<void>,
    private readonly onBusyChange: (busy: boolean) => void = () => undefined,
  ) {}

  get busy(): boolean {
    return this.running;
  }

  request(request: SaveRequest): void {
    if (this.running) {
      this.waiting = request;
      return;
    }
    void this.run(request);
  }

  private async run(request: SaveRequest): Promise<void> {
    this.running = true;
    this.onBusyChange(true);
    try {
      await this.write(request);
    } catch {
      // The writer reports its own failures.
    } finally {
      this.running = false;
      const next = this.waiting;
      this.waiting = null;
      if (next) void this.run(next);
      else this.onBusyChange(false);
    }
  }
}
