import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { LanguageProvider } from '../src/i18n/LanguageProvider';
import { seedFromText } from '../src/lib/generatedIcon';
import InstallPage from '../src/pages/Install/Install';
import { getInstallHistory, reloadInstallHistory, type AddonInstallReport, type AddonsInstallResult } from '../src/stores/installHistory';
import { fakeBackend, type Reply } from './backend';
import { report, target } from './installFixtures';

const SETTINGS = { installHistoryLimit: 50 };

const ok = (files: AddonInstallReport[], installedPacks: string[], extra: Partial<AddonsInstallResult> = {}): AddonsInstallResult => ({
  success: installedPacks.length > 0,
  message: installedPacks.length > 0 ? 'Installed' : 'Nothing installed',
  installedPacks,
  files,
  ...extra,
});

function renderPage(replies: Record<string, Reply>) {
  const backend = fakeBackend({ settings_get: SETTINGS, ...replies });
  const addToast = vi.fn(() => 'id');
  render(
    <LanguageProvider initialPreference="en" initialLanguage="en" systemLanguage="en">
      <InstallPage addToast={addToast} />
    </LanguageProvider>,
  );
  const installs = () => backend.calls.filter((c) => c.command === 'addons_install').map((c) => c.args);
  return { backend, addToast, installs };
}

const dropNative = (paths: string[]) => act(() => void window.dispatchEvent(new CustomEvent('tessaline:file-drop', { detail: { paths } })));
const rows = () => screen.queryAllByRole('listitem').filter((item) => item.classList.contains('install-log__entry'));

beforeEach(async () => {
  await i18n.changeLanguage('en');
  localStorage.clear();
  reloadInstallHistory();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('choosing and dropping sources', () => {
  it('installs the files chosen in the dialog and logs one row per source', async () => {
    const { backend, addToast, installs } = renderPage({
      dialog_open_file: ['/dl/Forest.mcpack'],
      addons_install: ok([report({ sourceName: 'Forest.mcpack', installedItems: [target({ name: 'Forest', action: 'updated' })] })], ['Forest']),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('success', 'Installed 1 target'));
    expect(installs()).toEqual([{ filePaths: ['/dl/Forest.mcpack'], options: null }]);
    expect(backend.commands()).not.toContain('addons_filter_installable_paths');
    const [row] = rows();
    expect(within(row).getByText('Forest.mcpack')).toBeInTheDocument();
    // Every pack of the report was updated: the status says so.
    expect(within(row).getByText('Pack \u00b7 Updated')).toBeInTheDocument();
    expect(screen.getByText('Installed 1 target')).toBeInTheDocument();
  });

  it('filters dropped paths first, and says so when nothing can be installed', async () => {
    const { addToast, installs, backend } = renderPage({
      addons_filter_installable_paths: ({ paths }: Record<string, unknown>) => (paths as string[]).filter((p) => !p.endsWith('.txt')),
      addons_install: ok([report(), report({ sourceName: 'Broken.mcpack', status: 'failed', problem: 'No manifest.json found' })], ['Pack']),
    });
    await screen.findByText('Drag & drop addon files or folders');

    dropNative(['/dl/readme.txt', '/dl/notes.txt']);
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('error', 'No valid addon files or folders found. Supported: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip, or folders'));
    expect(installs()).toEqual([]);

    dropNative(['/dl/readme.txt', '/dl/Pack.mcpack', '/dl/Broken.mcpack']);
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('warning', 'Installed 1 target, with 1 file needing attention'));
    expect(backend.calls.filter((c) => c.command === 'addons_filter_installable_paths').at(-1)!.args).toEqual({ paths: ['/dl/readme.txt', '/dl/Pack.mcpack', '/dl/Broken.mcpack'] });
    expect(installs()).toEqual([{ filePaths: ['/dl/Pack.mcpack', '/dl/Broken.mcpack'], options: null }]);
    // The last source of the batch is on top; a failure without details shows its problem.
    expect(rows().map((row) => row.querySelector('.install-log__name')!.textContent)).toEqual(['Broken.mcpack', 'Pack.mcpack']);
    expect(within(rows()[0]).getByText('No manifest.json found')).toBeInTheDocument();
    expect(screen.getByText('Installed 1 target with 1 file needing attention')).toBeInTheDocument();
  });

  it('logs a failed command as an unexpected error that cannot be reported', async () => {
    const { addToast } = renderPage({ dialog_open_folders: ['/dl/World'], addons_install: new Error('disk on fire') });
    fireEvent.click(await screen.findByRole('button', { name: /Browse folders/ }));
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('error', 'Error: disk on fire'));
    const [row] = rows();
    expect(within(row).getByText('Unexpected error')).toBeInTheDocument();
    expect(within(row).queryByRole('button', { name: 'Report problem' })).toBeNull();
    fireEvent.click(within(row).getByRole('button', { name: /Details/ }));
    expect(within(row).getByText('Error: disk on fire', { selector: '.install-issue span' })).toBeInTheDocument();
  });

  it('shows the first problem when nothing was installed, and ignores a cancelled dialog', async () => {
    const { addToast, installs, backend } = renderPage({
      dialog_open_file: [],
      addons_install: ok([report({ status: 'failed', problem: 'Archive is encrypted' })], []),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    await waitFor(() => expect(backend.commands()).toContain('dialog_open_file'));
    expect(installs()).toEqual([]);
    backend.setReply('dialog_open_file', ['/dl/Locked.zip']);
    fireEvent.click(screen.getByRole('button', { name: /Browse files/ }));
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('error', 'Archive is encrypted'));
  });
});

describe('older versions', () => {
  const conflict = { sourceFile: '/dl/Old.mcpack', sourceName: 'Old.mcpack', uuid: 'u', packType: 'resource', incomingVersion: [1, 0, 0], installedVersion: null };
  const first = ok([report({ sourceName: 'Old.mcpack', status: 'failed', issues: [{ severity: 'error', code: 'downgrade-confirmation-required', message: 'Older than installed' }] })], [], {
    pendingDowngrades: [conflict],
  });
  const second = ok([report({ sourceName: 'Old.mcpack', installedItems: [target({ action: 'downgraded' })] })], ['Old']);

  it('asks first and logs nothing until the user decides; cancelling logs the first result', async () => {
    const { addToast, installs } = renderPage({ dialog_open_file: ['/dl/Old.mcpack'], addons_install: first });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Install older versions?')).toBeInTheDocument();
    expect(within(dialog).getByText('Unknown -> 1.0.0')).toBeInTheDocument();
    expect(getInstallHistory().logEntries).toEqual([]);

    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(addToast).toHaveBeenCalledWith('info', 'Cancelled installing older addon versions.');
    expect(getInstallHistory().logEntries.map((e) => e.file.issues[0]?.code)).toEqual(['downgrade-confirmation-required']);
    expect(installs()).toHaveLength(1);
    // The user's choice, not a failure: nothing to report and nothing needing attention.
    const [row] = rows();
    expect(row.querySelector('.install-log__status--skipped')).not.toBeNull();
    expect(within(row).queryByRole('button', { name: 'Report problem' })).toBeNull();
    expect(screen.getByText('Installed 0 targets')).toBeInTheDocument();
  });

  it('installs the same paths again with downgrades allowed and logs only that result', async () => {
    const { addToast, installs } = renderPage({
      dialog_open_file: ['/dl/Old.mcpack'],
      addons_install: ({ options }: Record<string, unknown>) => (options ? second : first),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Install Older Versions' }));
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('success', 'Installed 1 target'));
    expect(installs()).toEqual([
      { filePaths: ['/dl/Old.mcpack'], options: null },
      { filePaths: ['/dl/Old.mcpack'], options: { allowDowngrades: true } },
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(getInstallHistory().logEntries).toHaveLength(1);
    expect(within(rows()[0]).getByText('Pack \u00b7 Downgraded')).toBeInTheDocument();
  });
});

describe('log entries', () => {
  it('reports a failed install once and then shows it as reported', async () => {
    let answer: Reply = { success: false, message: 'Too many reports' };
    const { addToast, backend } = renderPage({
      dialog_open_file: ['/dl/Bad.mcaddon'],
      addons_install: ok(
        [report({ sourceName: 'Bad.mcaddon', status: 'partial', issues: [{ severity: 'warning', code: 'missing-pack-dependency', message: 'dep' }], installedItems: [target()] })],
        ['Pack'],
      ),
      install_report_submit: () => answer,
    });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    const button = await screen.findByRole('button', { name: 'Report problem' });
    fireEvent.click(button);
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('error', 'Too many reports'));
    expect(button).toBeEnabled();

    answer = { success: true, message: '' };
    fireEvent.click(button);
    await waitFor(() => expect(screen.getByRole('button', { name: '\u2713 Reported' })).toBeDisabled());
    expect(addToast).toHaveBeenCalledWith('success', 'Thanks! Your report was sent.');
    const input = backend.calls.filter((c) => c.command === 'install_report_submit').at(-1)!.args.input as Record<string, unknown>;
    expect(input).toMatchObject({ sourceName: 'Bad.mcaddon', status: 'partial', detectedKind: 'pack', language: 'en', appVersion: expect.any(String) });
    expect(Object.keys(input)).toEqual(['sourceFile', 'sourceName', 'detectedKind', 'status', 'problem', 'issues', 'repairsApplied', 'appVersion', 'platform', 'language']);

    // The dependency issue reads as the bundle text in the details.
    fireEvent.click(screen.getByRole('button', { name: /Details/ }));
    expect(screen.getByText(/This bundle references an additional companion pack/, { selector: '.install-issue span' })).toBeInTheDocument();
  });

  it('names extracted packs in the repairs and opens installed folders', async () => {
    const { backend } = renderPage({
      dialog_open_file: ['/dl/Multi.mcaddon'],
      addons_install: ok([report({ sourceName: 'Multi.mcaddon', repairsApplied: ['extracted 3 embedded .mcpack packs', 'Extracted 1 packs found inside this file', 'Repaired manifest'], installedItems: [target({ name: '\u00a7aGreen Pack' })] })], ['Pack']),
      shell_open_path: null,
    });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    fireEvent.click(await screen.findByRole('button', { name: /Details/ }));
    expect(screen.getByText('Extracted 3 packs found inside this file')).toBeInTheDocument();
    expect(screen.getByText('Extracted 1 pack found inside this file')).toBeInTheDocument();
    expect(screen.getByText('Repaired manifest')).toBeInTheDocument();
    expect(screen.getByText('Green Pack')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /Pack$/ }));
    await waitFor(() => expect(backend.calls.at(-1)).toEqual({ command: 'shell_open_path', args: { path: '/game/resource_packs/Pack' } }));
  });
});

describe('the icon suggestion', () => {
  const iconless = ok([report({ installedItems: [target({ name: '', folderName: 'Plain', hasIcon: false, packPath: '/game/resource_packs/Plain' })] })], ['Plain']);

  it('opens with the suggestion, writes the picture for the pack and then hides', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,iVBORw0KGgo=');
    let fail = true;
    const { addToast, backend } = renderPage({
      dialog_open_file: ['/dl/Plain.mcpack'],
      addons_install: iconless,
      addons_write_pack_icon: () => (fail ? new Error('Pack already has an icon') : null),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Browse files/ }));
    const icon = await screen.findByRole('img', { name: 'This pack is missing an icon' });
    // A pack without a name is drawn from the text "pack".
    expect(icon).toHaveAttribute('data-seed', String(seedFromText('pack')));

    fireEvent.click(screen.getByRole('button', { name: 'Add icon' }));
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('error', "Couldn't add the icon: Pack already has an icon"));
    expect(screen.getByRole('button', { name: 'Add icon' })).toBeEnabled();

    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add icon' }));
    await waitFor(() => expect(addToast).toHaveBeenCalledWith('success', 'Icon added to the pack.'));
    expect(backend.calls.filter((c) => c.command === 'addons_write_pack_icon').at(-1)!.args).toEqual({ packPath: '/game/resource_packs/Plain', base64Png: 'iVBORw0KGgo=' });
    expect(screen.queryByRole('img', { name: 'This pack is missing an icon' })).toBeNull();
    expect(getInstallHistory().iconSaved).toEqual(['entry-0:Plain']);
  });
});
