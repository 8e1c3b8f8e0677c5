// Restore preview, restore and export of a backed-up world by the real program, against the
// Dropbox and Drive fakes named in its endpoints file; the storage holds one snapshot put there by
// the test through the fake's own upload call.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { startupSummaryRead } from './backupFlow';
import { fakeRequests, startFakes, stopFakes } from './fakes';
import { zipArchive } from './packArchive';
import { expect, invoke, startServe, stopServe, test } from './serve';

const TOKEN = 'test-access-token';

function connectDropbox(appData: string): void {
  const data = path.join(appData, 'com.tessaline.app');
  mkdirSync(data, { recursive: true });
  const access = { accessToken: TOKEN, refreshToken: 'r', expiresAt: 253402300000000, connectedAt: '2026-01-01T00:00:00.000Z' };
  writeFileSync(
    path.join(data, 'byos-cloud-backup.json'),
    JSON.stringify({ tokensByProvider: { dropbox: access, google_drive: access }, activeProvider: 'dropbox' }),
  );
}

async function upload(dropbox: string, key: string, bytes: Buffer | string): Promise<void> {
  const response = await fetch(`${dropbox}/2/files/upload`, {
    method: 'POST',
    headers: {
      Authorization: `Bearer ${TOKEN}`,
      'Content-Type': 'application/octet-stream',
      'Dropbox-API-Arg': JSON.stringify({ path: `/TessalineBackups/${key}`, mode: 'overwrite' }),
    },
    body: typeof bytes === 'string' ? bytes : new Uint8Array(bytes),
  });
  expect(response.ok).toBe(true);
}

// One snapshot "s1" holding the world "world:w" as its archive.
async function publishWorld(dropbox: string, archive: Buffer): Promise<void> {
  const created = '2026-12-01T00:00:00.000Z';
  const manifest = {
    version: 2,
    storageFormat: 'transparent',
    snapshotId: 's1',
    createdAt: created,
    type: 'full',
    entries: [
      {
        fileKey: 'world:w/w.mcworld',
        itemKey: 'world:w',
        relativePath: 'w.mcworld',
        size: archive.length,
        mtimeMs: 1000,
        hash: createHash('sha256').update(archive).digest('hex'),
        objectKey: '',
      },
    ],
    items: [{ itemKey: 'world:w', itemType: 'world', name: 'W', containerFolder: 'minecraftWorlds', folderName: 'w', uuid: 'w-uuid' }],
  };
  const index = {
    version: 2,
    snapshots: [{ snapshotId: 's1', createdAt: created, type: 'full', fileCount: 1, itemCount: 1, changedFiles: 1, totalSizeBytes: archive.length }],
    itemHistories: [],
  };
  await upload(dropbox, 'minecraftWorlds/w.mcworld', archive);
  await upload(dropbox, 'v2/manifests/s1.json', JSON.stringify(manifest, null, 2));
  await upload(dropbox, 'v2/index.json', JSON.stringify(index, null, 2));
}

test('a backed-up world is previewed, restored over the local one and exported', async () => {
  const fakes = await startFakes(['dropbox', 'google-drive']);
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const script = path.join(home, 'dialogs.json');
  // The one save dialog is cancelled.
  writeFileSync(script, JSON.stringify([null]));
  let worlds = '';
  const app = await startServe(['--dialog-script', script], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, {
    home,
    prepare: ({ appData }) => {
      connectDropbox(appData);
      worlds = path.join(appData, 'Minecraft Bedrock/Users/Shared/games/com.mojang/minecraftWorlds');
      mkdirSync(path.join(worlds, 'w'), { recursive: true });
      writeFileSync(path.join(worlds, 'w', 'level.dat'), 'local level');
    },
  });
  try {
    const archive = zipArchive({ 'level.dat': 'cloud level', 'levelname.txt': 'W' });
    await publishWorld(fakes.urls.dropbox, archive);

    const preview = (await invoke(app, 'byos_preview_restore')) as Record<string, unknown>;
    expect(preview.snapshotId).toBe('s1');
    expect(preview.conflictCount).toBe(1);

    // An unanswered conflict stops the restore, even when forced.
    const stopped = (await invoke(app, 'byos_restore', { input: { forceOverwrite: true } })) as Record<string, unknown>;
    expect(stopped.requiresResolution).toBe(true);
    expect(readFileSync(path.join(worlds, 'w', 'level.dat'), 'utf8')).toBe('local level');

    expect(await invoke(app, 'byos_restore', { input: { conflictResolutions: { 'world:w': 'use_cloud' } } })).toEqual({
      success: true,
      message: 'Restore completed (1 file restored).',
      restored: 1,
      skipped: 0,
      failed: 0,
    });
    expect(readFileSync(path.join(worlds, 'w', 'level.dat'), 'utf8')).toBe('cloud level');
    const status = (await invoke(app, 'byos_status')) as Record<string, unknown>;
    expect(status.running).toBe(false);

    // Exports: a given path is written as stored; without one the cancelled dialog asks nothing of the storage.
    const out = path.join(app.home, 'out', 'w.mcworld');
    const exported = (await invoke(app, 'byos_export_item_to_archive', { itemKey: 'world:w', destinationPath: out })) as Record<string, unknown>;
    expect(exported.success).toBe(true);
    expect(readFileSync(out).equals(archive)).toBe(true);
    await startupSummaryRead(app, 'dropbox');
    const before = (await fakeRequests(fakes.urls.dropbox)).length;
    expect(await invoke(app, 'byos_export_item_to_archive', { itemKey: 'world:w', suggestedName: 'My World' })).toEqual({
      success: false,
      message: '',
    });
    expect((await fakeRequests(fakes.urls.dropbox)).length).toBe(before);
    expect(existsSync(path.join(worlds, '..', '.tessaline-restore'))).toBe(false);
  } finally {
    await stopServe(app);
    await stopFakes(fakes);
  }
});
