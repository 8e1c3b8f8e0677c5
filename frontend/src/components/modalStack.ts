// Open dialogs, innermost last: only the innermost one answers Escape.
import { useEffect, useRef } from 'react';

const stack: string[] = [];

export function pushModal(id: string): void {
  stack.push(id);
}

export function removeModal(id: string): void {
  const index = stack.lastIndexOf(id);
  if (index >= 0) stack.splice(index, 1);
}

export function isTopModal(id: string): boolean {
  return stack.length > 0 && stack[stack.length - 1] === id;
}

export function openModalCount(): number {
  return stack.length;
}

// A side panel closes on Escape when no dialog is open over it (the dialog answers first).
export function usePanelEscape(onClose: () => void): void {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || stack.length > 0) return;
      latest.current();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}
