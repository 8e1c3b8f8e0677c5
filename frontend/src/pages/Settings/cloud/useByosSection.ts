// The Backup section's state as a React value, shared by the section and the Recovery Center.
import { useSyncExternalStore } from 'react';

import type { ByosSectionState, ByosSectionStore } from '../../../stores/backup';

export function useByosSection(store: ByosSectionStore): ByosSectionState {
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
