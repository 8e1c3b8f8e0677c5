// Steps the backup browser tests share: a screenshot of the settled page, connecting Google Drive
// through the recording opener, and a signed-in program whose content is already backed up.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { BrowserContext, Page, TestInfo } from '@playwright/test';

import { addHostedUser, hostedBackendEnv, startFakes, stopFakes, type RunningFakes } from './fakes';
import { prepareGameFolder, sampleContent, type GameFolder } from './gameFolder';
import { expect, invoke, markChangelogSeen, openedUrls, settleAnimations, shellLogFile, startServe, stopServe, type ServedApp } from './serve';

export const ACCOUNT = { email: 'sam@example.test', password: 'snowfall42' };

// The Drive fake's answers to every upload: a server error, and a full storage.
const UPLOADS = '/upload/drive/v3/files*';
export const SERVER_ERROR = { path: UPLOADS, status: 500, times: 1000, body: { error: { code: 500, message: 'Backend Error' } } };
export const QUOTA_ERROR = {
  path: UPLOADS,
  status: 403,
  times: 1000,
  body: { error: { code: 403, message: 'The user has exceeded their Drive storage quota', errors: [{ reason: 'storageQuotaExceeded' }] } },
};

// The program reads the repository on its own a few seconds after it starts (the summary behind
// the dashboard); a test that counts the storage's requests starts counting once that read is in.
export async function startupSummaryRead(app: ServedApp, provider: string): Promise<void> {
  const stateFile = path.join(app.appData, 'com.tessaline.app', 'byos-cloud-backup.json');
  const summarised = () => {
    const state = JSON.parse(readFileSync(stateFile, 'utf8')) as { cachedRemoteItemCount?: Record<string, number> };
    return state.cachedRemoteItemCount?.[provider] !== undefined;
  };
  await expect.poll(summarised, { timeout: 60_000 }).toBe(true);
}

export async function shot(page: Page, testInfo: TestInfo, name: string): Promise<void> {
  await page.mouse.move(0, 0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`) });
}

// A screenshot with the notices on screen: it waits for the page's animations except a notice's
// countdown, which would outlast the notice.
export async function shotWithToasts(page: Page, testInfo: TestInfo, name: string): Promise<void> {
  await page.mouse.move(0, 0);
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
        .filter((animation) => !((animation.effect as KeyframeEffect | null)?.target as Element | null)?.closest('.toast'))
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`) });
}

// Connects Google Drive from the set-up card: the recorded address is opened as the user's browser
// would; `settled` is the health text the section shows once connected.
export async function connectDrive(page: Page, context: BrowserContext, logFile: string, settled = 'Ready for your first backup'): Promise<void> {
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('tab', { name: 'Cloud' }).click();
  await page.locator('.byos-section').getByRole('button', { name: 'Google Drive' }).click();
  await expect.poll(() => openedUrls(logFile).length).toBe(1);
  const tab = await context.newPage();
  await tab.goto(openedUrls(logFile)[0]);
  await expect(tab.getByRole('heading', { name: 'Google Drive connected' })).toBeVisible();
  await tab.close();
  await expect(page.locator('.byos-section').getByText(settled)).toBeVisible();
}

export interface ConnectedDrive {
  fakes: RunningFakes;
  served: ServedApp;
  logFile: string;
  game: GameFolder;
}

// A served program signed in on the hosted back end's fake with Google Drive connected from the
// section's set-up card, nothing backed up yet; the page stays on the Cloud tab. Schedule
// "manual_only": no automatic backup may race the test's own steps.
export async function connectedDrive(page: Page, context: BrowserContext, extraArgs: string[] = []): Promise<ConnectedDrive> {
  const fakes = await startFakes(['hosted-backend', 'google-drive']);
  const logFile = shellLogFile();
  let game: GameFolder | undefined;
  let served: ServedApp | undefined;
  try {
    served = await startServe(['--shell-log', logFile, ...extraArgs], { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile }, {
      prepare: ({ appData }) => void (game = prepareGameFolder(appData, sampleContent())),
    });
    await addHostedUser(fakes.urls['hosted-backend'], ACCOUNT, { username: 'sam', display_name: 'Sam' });
    await markChangelogSeen(served);
    await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'manual_only' });
    await invoke(served, 'auth_sign_in', { input: ACCOUNT });
    await page.goto(served.url);
    await connectDrive(page, context, logFile);
  } catch (error) {
    if (served) await stopServe(served);
    await stopFakes(fakes);
    throw error;
  }
  return { fakes, served, logFile, game: game! };
}

export interface BackedUpApp {
  fakes: RunningFakes;
  served: ServedApp;
  game: GameFolder;
  stop: () => Promise<void>;
}

// The connected program of `connectedDrive` whose first backup has finished.
export async function startBackedUp(page: Page, context: BrowserContext, extraArgs: string[] = []): Promise<BackedUpApp> {
  const { fakes, served, game } = await connectedDrive(page, context, extraArgs);
  const stop = async () => {
    await stopServe(served);
    await stopFakes(fakes);
  };
  try {
    const section = page.locator('.byos-section');
    await section.getByRole('button', { name: 'Start first backup' }).click();
    await expect(page.getByText('Backup complete.')).toBeVisible({ timeout: 30_000 });
    await expect(section.getByText('Your content is backed up')).toBeVisible();
  } catch (error) {
    await stop();
    throw error;
  }
  return { fakes, served, game, stop };
}
