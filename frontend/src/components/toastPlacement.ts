// Where the notification stack sits: at its home corner unless that would put a notification over
// a control of the page, else at the nearest spot (up or leftwards) that covers none, else where it
// covers the fewest.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Shift {
  dx: number;
  dy: number;
}

export interface PlacementInput {
  // Each notification's box at the home corner.
  toasts: Box[];
  // The area the stack may use (the window below the title bar).
  area: Box;
  // How many controls of the page lie under the box.
  blocked: (box: Box) => number;
  stepX?: number;
  stepY?: number;
}

const shifted = (box: Box, shift: Shift): Box => ({ left: box.left - shift.dx, right: box.right - shift.dx, top: box.top - shift.dy, bottom: box.bottom - shift.dy });

export function intersects(a: Box, b: Box): boolean {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// The shift (leftwards dx, upwards dy, both ≥ 0) from the home corner.
export function placeStack({ toasts, area, blocked, stepX = 24, stepY = 8 }: PlacementInput): Shift {
  if (toasts.length === 0) return { dx: 0, dy: 0 };
  const left = Math.min(...toasts.map((box) => box.left));
  const top = Math.min(...toasts.map((box) => box.top));
  const maxDx = Math.max(0, left - area.left);
  const maxDy = Math.max(0, top - area.top);
  const shifts: Array<Shift & { cost: number }> = [];
  for (let dx = 0; dx <= maxDx; dx += stepX) {
    for (let dy = 0; dy <= maxDy; dy += stepY) shifts.push({ dx, dy, cost: dx + dy });
  }
  shifts.sort((a, b) => a.cost - b.cost);
  let best: Shift = { dx: 0, dy: 0 };
  let fewest = Infinity;
  for (const shift of shifts) {
    let covered = 0;
    for (const box of toasts) {
      covered += blocked(shifted(box, shift));
      if (covered >= fewest) break;
    }
    if (covered === 0) return { dx: shift.dx, dy: shift.dy };
    if (covered < fewest) {
      fewest = covered;
      best = { dx: shift.dx, dy: shift.dy };
    }
  }
  return best;
}
