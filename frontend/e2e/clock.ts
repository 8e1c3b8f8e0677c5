import type { Page } from '@playwright/test';

// Stops the page's clock `aheadMs` after where it stands. The clock runs on while the time is read
// from the page, and on a busy machine it can pass that moment before the pause reaches it (the
// pause then refuses a moment in the past): the time is read again.
export async function pauseClockAhead(page: Page, aheadMs: number): Promise<void> {
  for (;;) {
    const at = await page.evaluate((ahead) => Date.now() + ahead, aheadMs);
    try {
      await page.clock.pauseAt(at);
      return;
    } catch (error) {
      if (!String(error).includes('Cannot fast-forward to the past')) throw error;
    }
  }
}
