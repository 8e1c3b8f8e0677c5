// A served program signed in on the hosted back end's fake with Google Drive connected from the
// section's set-up card, nothing backed up yet; the page stays on the Cloud tab. Schedule
// "manual_only": no automatic backup may race the test's own steps.
import type { BrowserContext, Page } from '@playwright/test';

import { ACCOUNT, connectDrive, shellLogFile } from './backupFlow';
import { addHostedUser, hostedBackendEnv, startFakes, stopFakes, type RunningFakes } from './fakes';
import { prepareGameFolder, sampleContent, type GameFolder } from './gameFolder';
import { invoke, markChangelogSeen, type ServedApp, startServe, stopServe } from './serve';

export interface ConnectedDrive {
  fakes: RunningFakes;
  served: ServedApp;
  logFile: string;
  game: GameFolder;
}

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
