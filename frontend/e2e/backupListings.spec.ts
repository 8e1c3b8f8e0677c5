// The remote backup listings of the real program against the Dropbox fake named in its endpoints
// file, with the backup service's clock set through the host's test clock.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { startupSummaryRead } from './backupFlow';
import { fakeRequests, startFakes, stopFakes } from './fakes';
import { expect, invoke, setServiceClock, startServe, stopServe, test } from './serve';

const NOW = 1_800_000_000_000;

// Dropbox connected with access that never runs out.
function connectDropbox(appData: string): void {
  const data = path.join(appData, 'com.tessaline.app');
  mkdirSync(data, { recursive: true });
  writeFileSync(
    path.join(data, 'byos-cloud-backup.json'),
    JSON.stringify({
      tokensByProvider: {
        dropbox: { accessToken: 'test-access-token', refreshToken: 'r', expiresAt: 253402300000000, connectedAt: '2026-01-01T00:00:00.000Z' },
      },
      activeProvider: 'dropbox',
    }),
  );
}

test('listings read the repository once per 30 seconds of the service clock', async () => {
  const fakes = await startFakes(['dropbox']);
  const app = await startServe(['--test-clock'], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, {
    prepare: ({ appData }) => connectDropbox(appData),
  });
  try {
    const downloads = async () =>
      (await fakeRequests(fakes.urls.dropbox)).filter((r) => r.path === '/2/files/download').length;

    await setServiceClock(app, NOW);
    await startupSummaryRead(app, 'dropbox');
    const before = await downloads();
    const listed = async () => (await downloads()) - before;

    expect(await invoke(app, 'byos_list_snapshots')).toEqual([]);
    expect(await listed()).toBe(2);
    await setServiceClock(app, NOW + 29_999);
    expect(await invoke(app, 'byos_list_item_histories')).toEqual([]);
    expect(await listed()).toBe(2);
    await setServiceClock(app, NOW + 30_000);
    expect(await invoke(app, 'byos_list_item_versions', { itemKey: 'world:w' })).toEqual([]);
    expect(await listed()).toBe(4);
    expect(await invoke(app, 'byos_list_item_versions', { itemKey: '' })).toEqual([]);
    expect(await listed()).toBe(4);
  } finally {
    await stopServe(app);
    await stopFakes(fakes);
  }
});

test('the test clock is not there without its flag', async () => {
  const app = await startServe();
  try {
    const response = await fetch(`${app.origin}/test/clock`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tessaline-Token': app.token },
      body: JSON.stringify({ nowMs: 1 }),
    });
    expect(response.ok).toBe(false);
  } finally {
    await stopServe(app);
  }
});
