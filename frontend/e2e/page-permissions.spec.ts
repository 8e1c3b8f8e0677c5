// The page's own host operations through the served program: links that open in a new window
// go to the system's opener (recorded here with --shell-log) and never open a tab.
import { existsSync, readFileSync } from 'node:fs';

import { expect, markChangelogSeen, shellLogFile, startServe, stopServe, test } from './serve';

function opened(logFile: string): unknown[] {
  if (!existsSync(logFile)) return [];
  return readFileSync(logFile, 'utf8')
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => JSON.parse(line));
}

test('a new-window link reaches the system opener and opens no tab', async ({ page, context }) => {
  const logFile = shellLogFile();
  const app = await startServe(['--shell-log', logFile]);
  try {
    await markChangelogSeen(app);
    await page.goto(app.url);
    await expect(page.locator('.titlebar')).toBeVisible();
    await page.evaluate(() => {
      for (const [id, href] of [
        ['web', 'https://x.y'],
        ['script', 'javascript:x'],
        ['file', 'file:///etc/passwd'],
      ]) {
        const anchor = document.createElement('a');
        anchor.id = `link-${id}`;
        anchor.href = href;
        anchor.target = '_blank';
        anchor.textContent = id;
        anchor.style.cssText = 'position:fixed;left:400px;z-index:100000;display:block;padding:8px;background:#fff';
        anchor.style.top = `${200 + 40 * ['web', 'script', 'file'].indexOf(id)}px`;
        document.body.appendChild(anchor);
      }
    });
    for (const id of ['script', 'file', 'web']) await page.locator(`#link-${id}`).click();
    await expect.poll(() => opened(logFile)).toEqual([{ action: 'open_url', target: 'https://x.y/' }]);
    // Give a stray tab a moment to appear before counting.
    await page.waitForTimeout(300);
    expect(context.pages()).toHaveLength(1);
    expect(opened(logFile)).toHaveLength(1);
    expect(page.url()).toBe(`${app.origin}/`);
  } finally {
    await stopServe(app);
  }
});
