// A page with unsaved changes holds every move to another page (the sidebar, a notification's
// action, a link) until the user answers: the router moves by pushing history entries, so the
// held push is kept and replayed, then announced like a Back step so the router follows it.
import { useEffect, useRef } from 'react';

type Ask = (proceed: () => void) => void;

let guard: { ask: Ask } | null = null;

// The page path of a "#/path?query" address; null for an address that names no page.
function pagePath(url: string | URL | null | undefined): string | null {
  if (url === null || url === undefined) return null;
  const hash = new URL(String(url), window.location.href).hash;
  if (!hash.startsWith('#/')) return null;
  return hash.slice(1).split('?')[0];
}

// Wraps the history calls of the window once; returns the undo.
export function installLeaveGuard(history: History = window.history): () => void {
  const push = history.pushState;
  const replace = history.replaceState;
  const hold = (original: typeof push) =>
    function held(this: History, state: unknown, unused: string, url?: string | URL | null) {
      const target = pagePath(url);
      if (guard && target !== null && target !== pagePath(window.location.href)) {
        const move = () => {
          original.call(history, state, unused, url);
          window.dispatchEvent(new PopStateEvent('popstate', { state }));
        };
        guard.ask(move);
        return;
      }
      original.call(history, state, unused, url);
    };
  history.pushState = hold(push);
  history.replaceState = hold(replace);
  return () => {
    history.pushState = push;
    history.replaceState = replace;
  };
}

// While `active`, moves to another page call `ask` with the move to make if the user agrees.
export function useLeaveGuard(active: boolean, ask: Ask): void {
  const latest = useRef(ask);
  latest.current = ask;
  useEffect(() => {
    if (!active) return;
    const mine = { ask: (proceed: () => void) => latest.current(proceed) };
    guard = mine;
    return () => {
      if (guard === mine) guard = null;
    };
  }, [active]);
}
