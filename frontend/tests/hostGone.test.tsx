// A serve host that has gone (the program closed) is told once, over the page, in the interface
// language; a host that answers with a refusal, or a page being left, is not taken for it.
import { act, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterAll, expect, it, vi } from 'vitest';

import { createHttpTransport, HOST_GONE_TEXT, isHostGone, onHostGone } from '../src/bridge/transport';
import { applyLanguagePreference, i18n } from '../src/i18n';
import { errorText } from '../src/lib/errors';
import { HostGoneNotice } from '../src/shell/HostGone';

afterAll(async () => {
  await i18n.changeLanguage('en');
});

function pageWith(fetch: () => Promise<Response>): Window {
  const win = Object.create(window) as Window;
  const listeners = new Map<string, () => void>();
  Object.defineProperty(win, 'fetch', { value: vi.fn(fetch) });
  Object.defineProperty(win, 'addEventListener', { value: (name: string, handler: () => void) => listeners.set(name, handler) });
  Object.defineProperty(win, 'leave', { value: () => listeners.get('pagehide')?.() });
  return win;
}

it('takes only a request that cannot be sent, outside a page being left, for the host gone', async () => {
  expect((await applyLanguagePreference('de')).success).toBe(true);
  const told = vi.fn();
  const stop = onHostGone(told);
  render(
    <I18nextProvider i18n={i18n}>
      <HostGoneNotice />
    </I18nextProvider>,
  );

  const refusing = createHttpTransport(pageWith(async () => new Response('Forbidden', { status: 403 })));
  await expect(refusing.invoke('settings_get', {})).rejects.toBe('Forbidden');
  const leaving = pageWith(async () => Promise.reject(new TypeError('Failed to fetch')));
  const left = createHttpTransport(leaving);
  (leaving as unknown as { leave: () => void }).leave();
  await expect(left.invoke('settings_get', {})).rejects.toBe('Failed to fetch');
  expect(isHostGone()).toBe(false);
  expect(screen.queryByRole('alertdialog')).toBeNull();

  const gone = createHttpTransport(pageWith(async () => Promise.reject(new TypeError('Failed to fetch'))));
  await act(async () => {
    await expect(gone.invoke('addons_scan_grouped', {})).rejects.toBe(HOST_GONE_TEXT);
  });
  await expect(gone.invoke('worlds_scan', {})).rejects.toBe(HOST_GONE_TEXT);
  expect(isHostGone()).toBe(true);
  expect(told).toHaveBeenCalledTimes(1);
  expect(screen.getByRole('alertdialog')).toHaveTextContent('Tessaline wurde beendet. Starte es erneut und öffne dann die Adresse, die es anzeigt.');
  // English words it as the bridge does; a failure shown anyway carries the same sentence, in German.
  expect(i18n.getFixedT('en')('reply.hostClosed')).toBe(HOST_GONE_TEXT);
  expect(i18n.t('toast.failedScanAddons', { error: errorText(HOST_GONE_TEXT) })).toContain(': Tessaline wurde beendet.');
  stop();
});
