import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ToastStack } from '../src/components/ToastStack';
import { i18n } from '../src/i18n';
import { showBackupFailedToast } from '../src/shell/notifications';
import { clearToasts } from '../src/stores/toasts';

beforeEach(async () => {
  await i18n.changeLanguage('en');
});
afterEach(() => {
  act(() => clearToasts());
  vi.useRealTimers();
});

describe('the backup-failed notification', () => {
  it.each([
    ['an expired connection', { pausedReason: 'reauth_required', provider: 'dropbox', message: 'x' }, /Your Dropbox connection expired, so the scheduled backup didn't run\./],
    ['full storage', { pausedReason: 'quota_exceeded', provider: 'google_drive', message: 'x' }, /Your Google Drive storage is full, so the scheduled backup couldn't be saved\./],
    ['any other failure', { pausedReason: 'sync_error', provider: 'google_drive', message: 'Upload timed out.' }, /A scheduled backup failed: Upload timed out\. We'll retry automatically\./],
    ['an expired connection without a provider', { pausedReason: 'reauth_required', provider: null, message: 'Token revoked.' }, /A scheduled backup failed: Token revoked\./],
  ])('names %s and stays 12 s', (_, report, text) => {
    vi.useFakeTimers();
    render(<ToastStack />);
    act(() => void showBackupFailedToast(report, vi.fn()));
    expect(screen.getByText('Cloud backup failed')).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(11_900));
    expect(screen.getByText('Cloud backup failed')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(200));
    expect(screen.queryByText('Cloud backup failed')).toBeNull();
  });

  it('"Open backup settings" opens the Cloud tab and removes the notification', () => {
    render(<ToastStack />);
    const navigate = vi.fn();
    act(() => void showBackupFailedToast({ message: 'x' }, navigate));
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Open backup settings' })));
    expect(navigate).toHaveBeenCalledWith('/settings', { state: { tab: 'cloud' } });
    expect(screen.queryByText('Cloud backup failed')).toBeNull();
  });
});
