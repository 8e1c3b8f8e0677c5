// A served program signed in on the hosted back end's fake with Google Drive connected from the
// section's set-up card; the connection's browser step is played in a second tab from the
// address the page handed to the (recording) system opener.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { BrowserContext, Page } from '@playwright/test';

import { addHostedUser, hostedBackendEnv, startFakes, type RunningFakes } from './fakes';
import { prepareGameFolder, sampleContent, type GameFolder } from './gameFolder';
import { expect, invoke, markChangelogSeen, openedUrls, type ServedApp, startServe } from './serve';

export interface ConnectedDrive {
  fakes: RunningFakes;
  served: ServedApp;
  logFile: string;
  game: GameFolder;
}

export async function connectedDrive(page: Page, context: BrowserContext, extraArgs: string[] = []): Promise<ConnectedDrive> {
  const fakes = await startFakes(['hosted-backend', 'google-drive']);
  const logFolder = mkdtempSync(path.join(tmpdir(), 'tessaline-shell-log-'));
  const logFile = path.join(logFolder, 'opened.jsonl');
  let game: GameFolder | undefined;
  const served = await startServe(['--shell-log', logFile, ...extraArgs], { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile }, {
    prepare: ({ appData }) => void (game = prepareGameFolder(appData, sampleContent())),
  });
  await addHostedUser(fakes.urls['hosted-backend'], { email: 'sam@example.test', password: 'snowfall42' }, { username: 'sam', display_name: 'Sam' });
  await markChangelogSeen(served);
  // No automatic backup may race the test's own.
  await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'manual_only' });
  await invoke(served, 'auth_sign_in', { input: { email: 'sam@example.test', password: 'snowfall42' } });
  await page.goto(served.url);
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('tab', { name: 'Cloud' }).click();
  const section = page.locator('.byos-section');
  await section.getByRole('button', { name: 'Google Drive' }).click();
  await expect.poll(() => openedUrls(logFile).length).toBe(1);
  const tab = await context.newPage();
  await tab.goto(openedUrls(logFile)[0]);
  await expect(tab.getByRole('heading', { name: 'Google Drive connected' })).toBeVisible();
  await tab.close();
  await expect(section.getByText('Ready for your first backup')).toBeVisible();
  return { fakes, served, logFile, game: game! };
}
