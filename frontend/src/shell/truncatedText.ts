// Text cut off with an ellipsis (a long pack, skin or account name) shows in full on hover: the
// element under the pointer gets the whole text as its tooltip while it is cut off.
const MARK = 'data-truncated-title';
const MAX_DEPTH = 4;

function cutOff(element: HTMLElement): boolean {
  const style = getComputedStyle(element);
  if (style.textOverflow === 'ellipsis') return element.scrollWidth > element.clientWidth + 1;
  if (style.webkitLineClamp && style.webkitLineClamp !== 'none') return element.scrollHeight > element.clientHeight + 1;
  return false;
}

function clipping(element: HTMLElement): boolean {
  const style = getComputedStyle(element);
  return style.textOverflow === 'ellipsis' || (!!style.webkitLineClamp && style.webkitLineClamp !== 'none');
}

export function explainTruncation(target: EventTarget | null): void {
  let element = target instanceof Element ? target : null;
  for (let depth = 0; element && depth < MAX_DEPTH; depth += 1, element = element.parentElement) {
    if (!(element instanceof HTMLElement) || !clipping(element)) continue;
    const ours = element.hasAttribute(MARK);
    if (element.title && !ours) return;
    if (cutOff(element)) {
      element.title = (element.textContent ?? '').trim();
      element.setAttribute(MARK, '');
    } else if (ours) {
      element.removeAttribute('title');
      element.removeAttribute(MARK);
    }
    return;
  }
}

export function installTruncatedTitles(root: Document = document): () => void {
  const onOver = (event: Event) => explainTruncation(event.target);
  root.addEventListener('pointerover', onOver, true);
  return () => root.removeEventListener('pointerover', onOver, true);
}
