import { afterEach, describe, expect, it } from 'vitest';

import {
  backupPathKey,
  getBackupCandidates,
  getBackupCandidateSizes,
  lastBackupCandidateSizes,
  resetBackupCandidateCaches,
} from '../src/stores/backupCandidates';
import { fakeBackend } from './backend';

afterEach(() => resetBackupCandidateCaches());

describe('backup candidate caches', () => {
  const candidates = [
    { rootPath: 'C:\\Games\\\\com.mojang\\worlds\\A\\', sizeBytes: 10 },
    { rootPath: '/games/Worlds/B', sizeBytes: null },
  ];

  it('share one call for 30 s, until a reset', async () => {
    const { commands } = fakeBackend({ byos_list_backup_candidates: candidates });
    const t0 = 1_000_000;
    await Promise.all([getBackupCandidates(t0), getBackupCandidates(t0 + 29_999)]);
    expect(commands()).toHaveLength(1);
    resetBackupCandidateCaches();
    await getBackupCandidates(t0 + 30_000);
    await getBackupCandidates(t0 + 60_000);
    expect(commands()).toHaveLength(3);
  });

  it('keep no failed reply, so the next caller asks again', async () => {
    const backend = fakeBackend({ byos_list_backup_candidates: new Error('not connected') });
    await expect(getBackupCandidates(0)).rejects.toBe('not connected');
    backend.setReply('byos_list_backup_candidates', candidates);
    await expect(getBackupCandidates(1)).resolves.toEqual(candidates);
    expect(backend.commands()).toHaveLength(2);
  });

  it('map sizes by normalised path for 5 s, and keep the last map across a reset', async () => {
    const { calls } = fakeBackend({ byos_list_backup_candidates: candidates });
    const sizes = await getBackupCandidateSizes(0);
    expect([...sizes]).toEqual([['C:\\Games\\\\com.mojang\\worlds\\A\\', 10]]);
    await getBackupCandidateSizes(4_999);
    await getBackupCandidateSizes(5_000);
    expect(calls.map((c) => c.args)).toEqual([{ includeSizes: true }, { includeSizes: true }]);
    resetBackupCandidateCaches();
    expect(lastBackupCandidateSizes().get(backupPathKey(candidates[0].rootPath))).toBe(10);
  });
});

describe('the path key of a backup item', () => {
  it.each([
    ['/g//x///y/', '/g/x/y'],
    ['/g/x/', '/g/x'],
    ['/g/Pack', '/g/Pack'],
    ['/g/a\\b', '/g/a\\b'],
    ['C:\\Games\\A\\', 'C:\\Games\\A\\'],
  ])('%s → %s', (path, key) => {
    expect(backupPathKey(path)).toBe(key);
  });

  it('keeps folders apart that differ in letter case or in a backslash', () => {
    expect(backupPathKey('/g/Pack')).not.toBe(backupPathKey('/g/pack'));
    expect(backupPathKey('/g/a\\b')).not.toBe(backupPathKey('/g/a/b'));
  });
});
