// The page has no context menu of its own, except on fields where the user edits text
// (so copy and paste stay available there).
const TEXT_INPUT_TYPES = new Set(['email', 'number', 'password', 'search', 'tel', 'text', 'url']);

export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  if (target.closest('textarea, [contenteditable="true"]')) return true;
  const input = target.closest('input');
  return input !== null && TEXT_INPUT_TYPES.has(input.type.toLowerCase());
}

export function installContextMenuGuard(doc: Document = document): () => void {
  const onContextMenu = (event: MouseEvent) => {
    if (!isEditableTarget(event.target)) event.preventDefault();
  };
  doc.addEventListener('contextmenu', onContextMenu);
  return () => doc.removeEventListener('contextmenu', onContextMenu);
}
