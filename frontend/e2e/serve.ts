// Starts `tessaline --serve` with its own temporary folders for one test.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test as base, expect, type Page } from '@playwright/test';

import { ClassRecorder } from './classCoverage';
import './http';
import { prepareGameFolder, type GameFolder } from './gameFolder';

const HERE = path.dirname(fileURLToPath(import.meta.url));

export interface ServedApp {
  url: string;
  origin: string;
  token: string;
  home: string;
  appData: string;
  process: ChildProcess;
  stderr: () => string;
}

export const BINARY = process.env.TESSALINE_BIN ?? path.resolve(HERE, '../../build/tessaline');

// The programs the running test started: a failed test gets each one's log (its standard error)
// among its results, since what the program did is half of why a browser test fails.
const startedByTest: ServedApp[] = [];

// Folders a test made outside a program's home: removed once the test is over, however it ended.
const foldersOfTest: string[] = [];

// A file for the recording opener's log ("--shell-log"), in a folder of the running test's own.
export function shellLogFile(): string {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessaline-shell-log-'));
  foldersOfTest.push(folder);
  return path.join(folder, 'opened.jsonl');
}

function sanitizerOptions(): Record<string, string> {
  const names = ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS'];
  return Object.fromEntries(names.filter((name) => process.env[name]).map((name) => [name, process.env[name]!]));
}

export interface StartOptions {
  // The folders of an earlier start (stopped with keepFolders), to start the program again on them.
  home?: string;
  // Runs once the folders exist and before the program starts (for example to prepare a game folder).
  prepare?: (folders: { home: string; appData: string }) => void;
  // Another copy of the program to start (for example one in an install folder of its own).
  binary?: string;
  // Leaves Ember on. Off by default: she walks over the page and would stand in the way of clicks
  // and screenshots of tests that are not about her.
  ember?: boolean;
}

export async function startServe(
  extraArgs: string[] = [],
  env: Record<string, string> = {},
  options: StartOptions = {},
): Promise<ServedApp> {
  const home = options.home ?? mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const appData = path.join(home, 'appdata');
  mkdirSync(appData, { recursive: true });
  options.prepare?.({ home, appData });
  const child = spawn(options.binary ?? BINARY, ['--serve', ...extraArgs], {
    cwd: home,
    env: {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      // A program built with the sanitizers reads how to report from these.
      ...sanitizerOptions(),
      HOME: home,
      XDG_DATA_HOME: path.join(home, 'data'),
      XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_RUNTIME_DIR: home,
      TMPDIR: home,
      APPDATA: appData,
      LOCALAPPDATA: path.join(home, 'localappdata'),
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errText = '';
  child.stderr!.on('data', (chunk) => (errText += chunk.toString()));
  const url = await new Promise<string>((resolve, reject) => {
    let outText = '';
    // A guard against a program that never starts, not a wait: a checked build loads a large
    // library, which takes seconds on two busy cores.
    const timer = setTimeout(() => reject(new Error(`no start line; stderr: ${errText}`)), 45_000);
    child.stdout!.on('data', (chunk) => {
      outText += chunk.toString();
      const match = /tessaline: serving (\S+)/.exec(outText);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`tessaline exited with ${code}; stderr: ${errText}`));
    });
  });
  const parsed = new URL(url);
  if (!options.ember) {
    await fetch(`${parsed.origin}/ipc/settings_set`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tessaline-Token': parsed.searchParams.get('token') ?? '' },
      body: JSON.stringify({ key: 'emberCompanion', value: false }),
    }).catch(() => undefined);
  }
  const app: ServedApp = {
    url,
    origin: parsed.origin,
    token: parsed.searchParams.get('token') ?? '',
    home,
    appData,
    process: child,
    stderr: () => errText,
  };
  startedByTest.push(app);
  return app;
}

export async function stopServe(app: ServedApp, options: { keepFolders?: boolean } = {}): Promise<void> {
  if (app.process.exitCode === null && app.process.signalCode === null) {
    const exited = new Promise((resolve) => app.process.once('exit', resolve));
    app.process.kill('SIGTERM');
    await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
    if (app.process.exitCode === null && app.process.signalCode === null) {
      app.process.kill('SIGKILL');
      await Promise.race([exited, new Promise((r) => setTimeout(r, 2000))]);
    }
  }
  // Retries: a file written during shutdown can land while the folder is being removed.
  if (!options.keepFolders) rmSync(app.home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

// Calls a command of a served program from the test (outside the page).
export async function invoke(app: ServedApp, command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const response = await fetch(`${app.origin}/ipc/${command}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Tessaline-Token': app.token },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(text);
  return text ? JSON.parse(text) : null;
}

// Sets the backup service's clock (Unix ms; null: the real time again) of a program started with
// "--test-clock".
export async function setServiceClock(app: ServedApp, nowMs: number | null): Promise<void> {
  const response = await fetch(`${app.origin}/test/clock`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Tessaline-Token': app.token },
    body: JSON.stringify({ nowMs }),
  });
  if (!response.ok) throw new Error(await response.text());
}

const APP_VERSION: string = JSON.parse(readFileSync(path.resolve(HERE, '../package.json'), 'utf8')).version;

// A first start shows the What's-new notice over the page a moment after it loads; the fixtures
// mark it as seen so that it does not stand in the way of the tests' clicks.
export async function markChangelogSeen(app: ServedApp): Promise<void> {
  await invoke(app, 'settings_set', { key: 'lastSeenChangelogVersion', value: APP_VERSION }).catch(() => undefined);
}

export const test = base.extend<{
  served: ServedApp;
  servedWithGame: ServedApp & { game: GameFolder };
  classCoverage: void;
  programLogs: void;
  testFolders: void;
}>({
  testFolders: [
    async ({}, use) => {
      await use();
      for (const folder of foldersOfTest.splice(0)) rmSync(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
    },
    { auto: true },
  ],
  programLogs: [
    async ({}, use, testInfo) => {
      startedByTest.length = 0;
      await use();
      if (testInfo.status !== testInfo.expectedStatus) {
        for (const [index, app] of startedByTest.entries())
          await testInfo.attach(`program-${index + 1}.log`, { body: app.stderr(), contentType: 'text/plain' });
      }
      startedByTest.length = 0;
    },
    { auto: true },
  ],
  // Every test: the classes the page showed must have a rule in a loaded stylesheet.
  classCoverage: [
    async ({ page }, use, testInfo) => {
      const recorder = new ClassRecorder();
      await recorder.attach(page);
      await use();
      if (page.isClosed() || testInfo.status !== testInfo.expectedStatus || testInfo.status === 'skipped') return;
      const missing = await recorder.uncovered(page);
      expect(missing, 'classes without a rule in any loaded stylesheet').toEqual([]);
    },
    { auto: true },
  ],
  served: async ({}, use) => {
    const app = await startServe();
    await markChangelogSeen(app);
    await use(app);
    await stopServe(app);
  },
  // The program with a game folder that holds a few packs and worlds (see gameFolder.ts).
  servedWithGame: async ({}, use) => {
    let game: GameFolder | undefined;
    const app = await startServe([], {}, { prepare: ({ appData }) => void (game = prepareGameFolder(appData)) });
    await markChangelogSeen(app);
    await use({ ...app, game: game! });
    await stopServe(app);
  },
});

// Lets transitions and entry animations finish, so that a screenshot shows the settled page.
export async function settleAnimations(page: Page): Promise<void> {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
}

export { expect };

// The addresses the page asked the system to open, in order, from the recording opener's log.
export function openedUrls(logFile: string): string[] {
  if (!existsSync(logFile)) return [];
  return readFileSync(logFile, 'utf8')
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => JSON.parse(line) as { action: string; target: string })
    .filter((entry) => entry.action === 'open_url')
    .map((entry) => entry.target);
}

// Every text in `scope` cut off with an ellipsis shows its whole text as a tooltip on hover;
// returns how many were cut off.
export async function hoverCutOffTexts(page: Page, scope: string): Promise<number> {
  const cut = await page.locator(scope).evaluateAll((roots) =>
    roots.flatMap((root) =>
      [root, ...root.querySelectorAll<HTMLElement>('*')]
        .filter((el): el is HTMLElement => el instanceof HTMLElement && getComputedStyle(el).textOverflow === 'ellipsis' && el.scrollWidth > el.clientWidth + 1 && el.getClientRects().length > 0)
        .map((el, index) => {
          el.setAttribute('data-cut-off', String(index));
          return (el.textContent ?? '').trim();
        }),
    ),
  );
  const marked = page.locator(`${scope} [data-cut-off], ${scope}[data-cut-off]`);
  for (let i = 0; i < cut.length; i++) {
    const element = marked.nth(i);
    await element.hover();
    await expect(element).toHaveAttribute('title', cut[i]);
  }
  return cut.length;
}
