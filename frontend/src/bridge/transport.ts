// The one module that knows how the page reaches the back end: the desktop window's
// script messages, or HTTP (/ipc/<command>, /events) when served to a browser.

export type EventHandler = (payload: unknown) => void;
export type Unlisten = () => void;

export interface Transport {
  readonly kind: 'native' | 'http';
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<Unlisten>;
  localFileUrl(kind: 'icon' | 'skin' | 'file', path: string, stream?: number): string;
  // One of the host's own page-side operations (listening, opening a link); the host checks
  // the page's grants before it acts.
  host?(area: string, operation: string, args?: Record<string, unknown>): Promise<unknown>;
}

// The name under which the page listens to files dragged over and dropped on the window.
export const DRAG_DROP_EVENT = 'tessaline://drag-drop';

interface NativeHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface NativeWindow {
  webkit?: { messageHandlers?: { tessaline?: NativeHandler; tessalineHost?: NativeHandler } };
  __tessalineDispatch?: (event: string, payload: unknown) => void;
}

type Listeners = Map<string, Set<EventHandler>>;

function addListener(listeners: Listeners, event: string, handler: EventHandler): Unlisten {
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(handler);
  return () => {
    listeners.get(event)?.delete(handler);
  };
}

function dispatch(listeners: Listeners, event: string, payload: unknown): void {
  const set = listeners.get(event);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`event handler for ${event} failed`, error);
    }
  }
}

// The serve host has gone when a request to it cannot be sent at all: the program was closed.
// A new start serves at another address with another token, which this page cannot know, so
// every call fails with this text from then on.
export const HOST_GONE_TEXT = 'Tessaline has closed. Start it again, then open the address it shows.';
let hostGone = false;
const hostGoneHandlers = new Set<() => void>();

export function isHostGone(): boolean {
  return hostGone;
}

export function onHostGone(handler: () => void): Unlisten {
  hostGoneHandlers.add(handler);
  return () => {
    hostGoneHandlers.delete(handler);
  };
}

function markHostGone(): void {
  if (hostGone) return;
  hostGone = true;
  for (const handler of [...hostGoneHandlers]) handler();
}

function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

function localFileQuery(path: string, stream?: number): string {
  let query = `path=${encodeURIComponent(path)}`;
  if (stream !== undefined && stream !== null) query += `&stream=${stream}`;
  return query;
}

export function createNativeTransport(win: NativeWindow & Window): Transport {
  const handler = win.webkit!.messageHandlers!.tessaline!;
  const hostHandler = win.webkit!.messageHandlers!.tessalineHost;
  const listeners: Listeners = new Map();
  win.__tessalineDispatch = (event, payload) => dispatch(listeners, event, payload);
  async function host(area: string, operation: string, args: Record<string, unknown> = {}): Promise<unknown> {
    if (!hostHandler) throw 'the window offers no host operations';
    try {
      return await hostHandler.postMessage({ area, operation, args });
    } catch (error) {
      throw errorText(error);
    }
  }
  return {
    kind: 'native',
    async invoke(command, args) {
      try {
        return await handler.postMessage({ command, args });
      } catch (error) {
        // The command's error text travels as the rejection value, unchanged.
        throw errorText(error);
      }
    },
    // The window delivers an event only while the page listens to it.
    async listen(event, cb) {
      if (!listeners.get(event)?.size) await host('event', 'listen', { event });
      const remove = addListener(listeners, event, cb);
      return () => {
        remove();
        if (!listeners.get(event)?.size) host('event', 'unlisten', { event }).catch(() => undefined);
      };
    },
    host,
    localFileUrl(kind, path, stream) {
      return `local-file://localhost/${kind}?${localFileQuery(path, stream)}`;
    },
  };
}

const TOKEN_KEY = 'tessaline:token';

// The serve host's command token: the start URL carries it once (as "?token="); the page keeps it
// for the tab and takes it out of the address bar. It only ever travels in a request header.
function takeToken(win: Window): string {
  try {
    const params = new URLSearchParams(win.location.search);
    const fromUrl = params.get('token');
    if (fromUrl) {
      win.sessionStorage.setItem(TOKEN_KEY, fromUrl);
      params.delete('token');
      const query = params.toString();
      win.history.replaceState(win.history.state, '', `${win.location.pathname}${query ? `?${query}` : ''}${win.location.hash}`);
      return fromUrl;
    }
    return win.sessionStorage.getItem(TOKEN_KEY) ?? '';
  } catch {
    return '';
  }
}

// Reads a Server-Sent Events body and hands each "data:" payload on; resolves when it ends.
async function readEventStream(body: ReadableStream<Uint8Array>, onData: (data: string) => void): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let buffered = '';
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    buffered += decoder.decode(value, { stream: true }).replace(/\r\n?/g, '\n');
    let end: number;
    while ((end = buffered.indexOf('\n\n')) >= 0) {
      const block = buffered.slice(0, end);
      buffered = buffered.slice(end + 2);
      const data = block
        .split('\n')
        .filter((line) => line.startsWith('data:'))
        .map((line) => line.slice(line.startsWith('data: ') ? 6 : 5));
      if (data.length > 0) onData(data.join('\n'));
    }
  }
}

export function createHttpTransport(win: Window, base = ''): Transport {
  const listeners: Listeners = new Map();
  const token = takeToken(win);
  const headers = { 'Content-Type': 'application/json', 'X-Tessaline-Token': token };
  let opened: Promise<void> | null = null;
  // A page being left cancels its requests: that is not the host going.
  let leaving = false;
  win.addEventListener('pagehide', () => {
    leaving = true;
  });
  const unreachable = (error: unknown): string => {
    if (leaving) return errorText(error);
    markHostGone();
    return HOST_GONE_TEXT;
  };

  function onData(data: string): void {
    try {
      const envelope = JSON.parse(data) as { event: string; payload: unknown };
      dispatch(listeners, envelope.event, envelope.payload);
    } catch (error) {
      console.error('malformed event from the back end', error);
    }
  }

  // The event stream is a fetch (it carries the token header); a stream that ends after it has
  // opened is opened again a moment later, as an EventSource would.
  function connect(): Promise<void> {
    if (opened) return opened;
    opened = (async () => {
      let response: Response | null = null;
      try {
        response = await win.fetch(`${base}/events`, { headers: { 'X-Tessaline-Token': token }, cache: 'no-store' });
      } catch (error) {
        unreachable(error);
        response = null;
      }
      if (!response?.ok || !response.body) {
        opened = null;
        throw 'the event stream could not be opened';
      }
      const body = response.body;
      void readEventStream(body, onData)
        .catch(() => undefined)
        .then(() => {
          opened = null;
          win.setTimeout(() => void connect().catch(() => undefined), 1000);
        });
    })();
    return opened;
  }

  return {
    kind: 'http',
    async invoke(command, args) {
      let response: Response;
      try {
        response = await win.fetch(`${base}/ipc/${encodeURIComponent(command)}`, {
          method: 'POST',
          headers,
          body: JSON.stringify(args ?? {}),
        });
      } catch (error) {
        throw unreachable(error);
      }
      const text = await response.text();
      if (!response.ok) throw text;
      return text.length === 0 ? null : JSON.parse(text);
    },
    async listen(event, cb) {
      await connect();
      return addListener(listeners, event, cb);
    },
    async host(area, operation, args = {}) {
      let response: Response;
      try {
        response = await win.fetch(`${base}/host/${encodeURIComponent(area)}/${encodeURIComponent(operation)}`, {
          method: 'POST',
          headers,
          body: JSON.stringify(args),
        });
      } catch (error) {
        throw unreachable(error);
      }
      const text = await response.text();
      if (!response.ok) throw text;
      return text.length === 0 ? null : JSON.parse(text);
    },
    localFileUrl(kind, path, stream) {
      return `${base}/local-file/${kind}?${localFileQuery(path, stream)}`;
    },
  };
}

let current: Transport | null = null;

export function detectTransport(win: Window = window): Transport {
  const native = (win as NativeWindow & Window).webkit?.messageHandlers?.tessaline;
  return native ? createNativeTransport(win as NativeWindow & Window) : createHttpTransport(win);
}

export function getTransport(): Transport {
  if (!current) current = detectTransport();
  return current;
}

export function setTransport(transport: Transport | null): void {
  current = transport;
}

export function localFileUrl(kind: 'icon' | 'skin' | 'file', path: string, stream?: number): string {
  return getTransport().localFileUrl(kind, path, stream);
}
