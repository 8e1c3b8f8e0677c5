// Short-lived caches of the backup candidates, so that several views opening at once share
// one back-end call: the list for 30 s, the list with folder sizes for 5 s.

export interface BackupCandidate {
  scopeKey?: string;
  itemType?: string;
  name?: string;
  isDevelopment?: boolean;
  iconPath?: string | null;
  rootPath?: string;
  sizeBytes?: number | null;
  [field: string]: unknown;
}

interface Entry<T> {
  takenAt: number;
  reply: Promise<T>;
}

const LIST_TTL_MS = 30_000;
const SIZES_TTL_MS = 5_000;

let listEntry: Entry<BackupCandidate[]> | null = null;
let sizesEntry: Entry<Map<string, number>> | null = null;
let lastSizes = new Map<string, number>();

// The key under which a folder's backup data is matched. Letter case is kept and "\\" is an
// ordinary file-name character here: two folders that differ in either are two items.
export function backupPathKey(path: string): string {
  return path.replace(/\/+/g, '/').replace(/\/$/, '');
}

export function getBackupCandidates(now: number = Date.now()): Promise<BackupCandidate[]> {
  if (!listEntry || now - listEntry.takenAt >= LIST_TTL_MS) {
    const entry: Entry<BackupCandidate[]> = {
      takenAt: now,
      reply: window.api.listByosBackupCandidates() as Promise<BackupCandidate[]>,
    };
    listEntry = entry;
    entry.reply.catch(() => {
      if (listEntry === entry) listEntry = null;
    });
  }
  return listEntry.reply;
}

export function getBackupCandidateSizes(now: number = Date.now()): Promise<Map<string, number>> {
  if (sizesEntry && now - sizesEntry.takenAt < SIZES_TTL_MS) return sizesEntry.reply;
  const entry: Entry<Map<string, number>> = {
    takenAt: now,
    reply: (window.api.listByosBackupCandidates({ includeSizes: true }) as Promise<BackupCandidate[]>).then(
      (candidates) => {
        const sizes = new Map<string, number>();
        for (const candidate of candidates ?? []) {
          if (typeof candidate.rootPath === 'string' && typeof candidate.sizeBytes === 'number') {
            sizes.set(backupPathKey(candidate.rootPath), candidate.sizeBytes);
          }
        }
        lastSizes = sizes;
        return sizes;
      },
    ),
  };
  sizesEntry = entry;
  entry.reply.catch(() => {
    if (sizesEntry === entry) sizesEntry = null;
  });
  return entry.reply;
}

export function prefetchBackupCandidates(): void {
  getBackupCandidates().catch(() => undefined);
  getBackupCandidateSizes().catch(() => undefined);
}

// Called when the library changes; the last size map stays for display until new sizes arrive.
export function resetBackupCandidateCaches(): void {
  listEntry = null;
  sizesEntry = null;
}

export function lastBackupCandidateSizes(): ReadonlyMap<string, number> {
  return lastSizes;
}
