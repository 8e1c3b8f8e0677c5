// Shift-click selection in lists.

// The ids from anchor to target inclusive, in list order; just [target] when either end is unknown.
export function selectRange<T>(ids: readonly T[], anchor: T | null | undefined, target: T): T[] {
  const to = ids.indexOf(target);
  const from = anchor === null || anchor === undefined ? -1 : ids.indexOf(anchor);
  if (to < 0 || from < 0) return [target];
  return ids.slice(Math.min(from, to), Math.max(from, to) + 1);
}

// Keeps a shift-click from selecting page text; use as onMouseDown on selectable items.
export function suppressTextSelection(event: { shiftKey: boolean; preventDefault(): void }): void {
  if (event.shiftKey) event.preventDefault();
}

export function unionSet<T>(set: ReadonlySet<T>, additions: Iterable<T>): Set<T> {
  const result = new Set(set);
  for (const item of additions) result.add(item);
  return result;
}
