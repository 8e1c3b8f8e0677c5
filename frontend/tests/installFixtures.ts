// Install reports and targets as the install command returns them, for the Install page's tests.
import type { AddonInstallReport, AddonInstalledTarget } from '../src/stores/installHistory';

export function report(overrides: Partial<AddonInstallReport> = {}): AddonInstallReport {
  return {
    sourceFile: '/downloads/Pack.mcpack',
    sourceName: 'Pack.mcpack',
    detectedKind: 'pack',
    status: 'success',
    installedTargets: [],
    installedItems: [],
    issues: [],
    repairsApplied: [],
    problem: null,
    details: [],
    ...overrides,
  };
}

export function target(overrides: Partial<AddonInstalledTarget> = {}): AddonInstalledTarget {
  return { name: 'Pack', folderName: 'Pack', installPath: '/game/resource_packs/Pack', kind: 'pack', action: 'installed', type: 'resource', uuid: 'u', packPath: '/game/resource_packs/Pack', hasIcon: true, ...overrides };
}
