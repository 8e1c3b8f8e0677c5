// The Account page against a scripted bridge: which view the account state shows, the client
// rules and the username check of the sign-up form, the verification and reset roads, and what
// the signed-in view sends.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { AccountAuthView } from '../src/pages/UserProfile/AccountAuthView';
import { AccountView } from '../src/pages/UserProfile/AccountView';
import { AvatarDisplay } from '../src/pages/UserProfile/AvatarPicker';
import { runBrowserAuthAction, type CloudAccountProfile, type CloudAuthState } from '../src/pages/UserProfile/accountRules';
import UserProfile from '../src/pages/UserProfile/UserProfile';
import type { AddToast } from '../src/stores/toasts';
import { fakeBackend, type Reply } from './backend';

const PROFILE: CloudAccountProfile = {
  id: 'u1',
  email: 'steve@example.test',
  emailVerified: true,
  username: 'steve',
  displayName: 'Steve',
  avatarPreset: 'steve',
  avatarUrl: null,
  isPrivate: false,
};
const signedIn = (profile: Partial<CloudAccountProfile> = {}): CloudAuthState => ({
  configured: true,
  authenticated: true,
  profile: { ...PROFILE, ...profile },
});
const SIGNED_OUT: CloudAuthState = { configured: true, authenticated: false, profile: null };
const AVATARS = [
  { id: 'steve', label: 'Diamond Knight', path: '/res/inbuilt_avatars/diamond_knight.webp' },
  { id: 'ice', label: 'Glacial Peak', path: '/res/inbuilt_avatars/glacial_peak.webp' },
];

let toast: ReturnType<typeof vi.fn>;
const addToast = () => toast as unknown as AddToast;

beforeEach(async () => {
  await i18n.changeLanguage('en');
  toast = vi.fn(() => 'id');
});
afterEach(() => vi.useRealTimers());

const argsOf = (backend: ReturnType<typeof fakeBackend>, command: string) =>
  backend.calls.filter((c) => c.command === command).map((c) => c.args);
const type = (label: string | RegExp, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const button = (name: string | RegExp) => screen.getByRole('button', { name });
// Lets pending replies of the scripted bridge arrive.
const settle = () => act(async () => undefined);

describe('page frame', () => {
  it.each<[string, Reply]>([
    ['a failed first fetch', new Error('unreachable')],
    ['a service that is not configured', { configured: false, authenticated: false, profile: null }],
  ])('%s shows the not-configured notice', async (_name, reply) => {
    fakeBackend({ auth_get_state: reply });
    render(<UserProfile addToast={addToast()} />);
    expect(await screen.findByRole('heading', { name: 'Auth not configured' })).toBeInTheDocument();
    expect(screen.getByText('Set MAIN_VITE_SUPABASE_URL and MAIN_VITE_SUPABASE_PUBLISHABLE_KEY in your .env file.')).toBeInTheDocument();
  });

  function signedInPage() {
    const backend = fakeBackend({
      auth_get_state: signedIn(),
      avatars_get_built_in: AVATARS,
      auth_uses_email_links: false,
      auth_get_linked_identities: { success: true, identities: [] },
    });
    render(<UserProfile addToast={addToast()} />);
    return backend;
  }

  it('keeps the signed-in view through a passing failure and leaves it on a sign-out', async () => {
    const backend = signedInPage();
    expect(await screen.findByRole('heading', { name: 'Steve' })).toBeInTheDocument();
    act(() => backend.emit('auth:state-changed', { ...SIGNED_OUT, error: 'Network error' }));
    expect(screen.getByRole('heading', { name: 'Steve' })).toBeInTheDocument();
    act(() => backend.emit('auth:state-changed', SIGNED_OUT));
    expect(screen.getByRole('heading', { name: 'Create your account' })).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Steve' })).toBeNull();
  });

  it('takes a callback state as it is and shows its message', async () => {
    const backend = signedInPage();
    expect(await screen.findByRole('heading', { name: 'Steve' })).toBeInTheDocument();
    act(() => backend.emit('auth:callback', { success: false, message: 'Link expired', state: { ...SIGNED_OUT, error: 'x' } }));
    expect(screen.getByRole('heading', { name: 'Create your account' })).toBeInTheDocument();
    expect(toast).toHaveBeenCalledWith('error', 'Link expired');

    // Without a state the page fetches it again.
    const fetches = argsOf(backend, 'auth_get_state').length;
    act(() => backend.emit('auth:callback', { success: true, message: 'Signed in with Google.' }));
    expect(toast).toHaveBeenCalledWith('success', 'Signed in with Google.');
    expect(await screen.findByRole('heading', { name: 'Steve' })).toBeInTheDocument();
    expect(argsOf(backend, 'auth_get_state').length).toBe(fetches + 1);
  });
});

describe('sign-up form', () => {
  function signUpForm(replies: Record<string, Reply> = {}) {
    const backend = fakeBackend(replies);
    const onSuccess = vi.fn();
    render(<AccountAuthView addToast={addToast()} onSuccess={onSuccess} random={() => 0.99} />);
    return { backend, onSuccess };
  }
  const createButton = () => button('Create account');
  const fillOthers = () => {
    type('Display name', '  Alex  ');
    type('Email', 'alex@example.test ');
    type('Password', 'secret123');
  };

  it('asks once, 450 ms after the last keystroke, and drops a reply the typing overtook', async () => {
    vi.useFakeTimers();
    const answers: Array<(value: unknown) => void> = [];
    const { backend } = signUpForm({
      auth_check_username_availability: () => new Promise((resolve) => answers.push(resolve)),
    });
    fillOthers();
    type('Username', 'ale');
    await act(async () => vi.advanceTimersByTime(300));
    type('Username', 'alex');
    await act(async () => vi.advanceTimersByTime(449));
    expect(argsOf(backend, 'auth_check_username_availability')).toEqual([]);
    await act(async () => vi.advanceTimersByTime(1));
    expect(argsOf(backend, 'auth_check_username_availability')).toEqual([{ username: 'alex' }]);
    expect(screen.getByText('Checking username availability...')).toBeInTheDocument();
    expect(createButton()).toBeDisabled();

    // A keystroke while the reply is on its way: the old reply is dropped.
    type('Username', 'alex2');
    await act(async () => answers[0]({ success: true, available: false }));
    expect(screen.queryByText('That username is already taken.')).toBeNull();
    await act(async () => vi.advanceTimersByTime(450));
    await act(async () => answers[1]({ success: true, available: false }));
    expect(screen.getByText('That username is already taken.')).toBeInTheDocument();
    expect(createButton()).toBeDisabled();
  });

  it.each([
    ['a failed check', () => Promise.reject(new Error('offline')), 'Error checking username availability. Please try again.', true],
    ['a free name', { success: true, available: true }, 'Username is available.', true],
    ['a taken name', { success: true, available: false }, 'That username is already taken.', false],
  ] as Array<[string, Reply, string, boolean]>)('%s: the line and the submit button', async (_name, reply, line, enabled) => {
    vi.useFakeTimers();
    signUpForm({ auth_check_username_availability: reply });
    fillOthers();
    type('Username', 'alex');
    await act(async () => vi.advanceTimersByTime(450));
    await settle();
    expect(screen.getByText(line)).toBeInTheDocument();
    expect(createButton().hasAttribute('disabled')).toBe(!enabled);
  });

  it.each([
    [' ab', 'Username cannot contain spaces.'],
    ['ab', 'Username must be 3-24 characters long.'],
    ['ab😀', 'Username can only use letters, numbers, underscores, and hyphens.'],
  ])('%j is refused before any call', async (name, message) => {
    vi.useFakeTimers();
    const { backend } = signUpForm({ auth_check_username_availability: { success: true, available: true } });
    fillOthers();
    type('Username', name);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(screen.getByText(message)).toBeInTheDocument();
    expect(createButton()).toBeDisabled();
    expect(backend.commands()).not.toContain('auth_check_username_availability');
  });

  it('sends the names as typed and a preset from the random source, then shows the code notice', async () => {
    const { backend } = signUpForm({
      auth_check_username_availability: { success: true, available: true },
      auth_sign_up: { success: true, message: 'Account created.', requiresEmailVerification: true, verificationMethod: 'none' },
      auth_verify_email_code: { success: true, message: 'Email verified.' },
    });
    fillOthers();
    type('Username', 'alex');
    await waitFor(() => expect(createButton()).toBeEnabled());
    fireEvent.click(createButton());
    expect(await screen.findByRole('heading', { name: 'Account created' })).toBeInTheDocument();
    expect(argsOf(backend, 'auth_sign_up')).toEqual([
      { input: { email: 'alex@example.test', password: 'secret123', username: 'alex', displayName: '  Alex  ', avatarPreset: 'ice' } },
    ]);

    // The code: white space removed; five digits are refused.
    const verify = () => button('Verify code and go to sign in');
    type('6-digit verification code', '12345');
    expect(screen.getByText('Verification code must be exactly 6 digits.')).toBeInTheDocument();
    expect(verify()).toBeDisabled();
    type('6-digit verification code', '123 456');
    fireEvent.click(verify());
    expect(await screen.findByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    expect(argsOf(backend, 'auth_verify_email_code')).toEqual([{ input: { email: 'alex@example.test', verificationCode: '123456' } }]);
    expect(screen.getByLabelText('Email or Username')).toHaveValue('alex@example.test');
  });
});

describe('link verification', () => {
  it('checks again quietly when the window gets the focus, and fetches the state once it succeeds', async () => {
    let verified = false;
    const backend = fakeBackend({
      auth_get_state: SIGNED_OUT,
      auth_check_username_availability: { success: true, available: true },
      auth_sign_up: { success: true, message: 'Check your inbox.', requiresEmailVerification: true, verificationMethod: 'link' },
      auth_check_email_verification: () =>
        verified
          ? { success: true, message: 'Email verified.' }
          : { success: false, message: 'Email not verified yet.', requiresEmailVerification: true },
    });
    const listening = vi.spyOn(window, 'addEventListener');
    render(<UserProfile addToast={addToast()} />);
    await screen.findByRole('heading', { name: 'Create your account' });
    type('Display name', 'Alex');
    type('Username', 'alex');
    type('Email', 'alex@example.test');
    type('Password', 'secret123');
    await waitFor(() => expect(button('Create account')).toBeEnabled());
    fireEvent.click(button('Create account'));
    expect(await screen.findByRole('heading', { name: 'Check your email' })).toBeInTheDocument();
    expect(screen.getByText(/We sent a verification link to alex@example\.test\./)).toBeInTheDocument();
    toast.mockClear();
    // The notice listens once its effect has run, which a busy machine does after the heading shows.
    await waitFor(() => expect(listening.mock.calls.some(([name]) => name === 'focus')).toBe(true));
    listening.mockRestore();

    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(argsOf(backend, 'auth_check_email_verification')).toHaveLength(1);
    expect(toast).not.toHaveBeenCalled();

    // The button is not quiet.
    fireEvent.click(button("I've verified my email"));
    await waitFor(() => expect(toast).toHaveBeenCalledWith('info', 'Email not verified yet.'));

    // One return can arrive as several focus events: one check, one notification.
    verified = true;
    const fetches = argsOf(backend, 'auth_get_state').length;
    const checks = argsOf(backend, 'auth_check_email_verification').length;
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
      window.dispatchEvent(new Event('focus'));
    });
    expect(argsOf(backend, 'auth_check_email_verification')).toHaveLength(checks + 1);
    expect(toast.mock.calls.filter(([kind]) => kind === 'success')).toEqual([['success', 'Email verified.']]);
    await waitFor(() => expect(argsOf(backend, 'auth_get_state').length).toBe(fetches + 1));
  });

  it('shows the notice without an address after a username sign-in refused for the link', async () => {
    const backend = fakeBackend({
      auth_sign_in: { success: false, message: 'Verify your email first.', requiresEmailVerification: true, verificationMethod: 'link' },
    });
    render(<AccountAuthView addToast={addToast()} onSuccess={vi.fn()} />);
    fireEvent.click(screen.getByRole('tab', { name: 'Sign in' }));
    type('Email or Username', ' alex ');
    type('Password', 'secret123');
    fireEvent.click(button('Sign in'));
    expect(await screen.findByRole('heading', { name: 'Check your email' })).toBeInTheDocument();
    expect(screen.getByText('We sent a verification link to your email. Open it, then come back here to finish signing in.')).toBeInTheDocument();
    expect(toast).toHaveBeenCalledWith('info', 'Verify your email first.');
    expect(argsOf(backend, 'auth_sign_in')).toEqual([{ input: { email: 'alex', password: 'secret123' } }]);
  });
});

describe('password reset', () => {
  function requestReset(method: 'link' | 'none', replies: Record<string, Reply> = {}) {
    const backend = fakeBackend({
      auth_send_password_reset: { success: true, message: 'Sent.', verificationMethod: method },
      ...replies,
    });
    render(<AccountAuthView addToast={addToast()} onSuccess={vi.fn()} />);
    fireEvent.click(screen.getByRole('tab', { name: 'Sign in' }));
    fireEvent.click(button('Forgot password?'));
    type('Email address', 'alex@example.test');
    fireEvent.click(button('Send reset email'));
    return backend;
  }

  it('link: the notice stays through the tabs and only its back button leaves it', async () => {
    requestReset('link');
    const notice = /If an account uses alex@example\.test/;
    expect(await screen.findByText(notice)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign in' }));
    expect(screen.getByText(notice)).toBeInTheDocument();
    fireEvent.click(button('Back to sign in'));
    expect(screen.queryByText(notice)).toBeNull();
    expect(button('Sign in')).toBeInTheDocument();
  });

  it('code: the form waits for six characters and a password, and has no password rule', async () => {
    const backend = requestReset('none', { auth_confirm_password_reset: { success: true, message: 'Password updated.' } });
    const submit = await screen.findByRole('button', { name: 'Reset Password' });
    type('Verification Code', '12345');
    type('New password', 'short');
    expect(submit).toBeDisabled();
    type('Verification Code', '123456');
    expect(submit).toBeEnabled();
    fireEvent.click(submit);
    expect(await screen.findByLabelText('Email or Username')).toBeInTheDocument();
    expect(argsOf(backend, 'auth_confirm_password_reset')).toEqual([
      { input: { email: 'alex@example.test', verificationCode: '123456', newPassword: 'short' } },
    ]);
  });
});

describe('browser sign-in', () => {
  it.each<[string, Reply, [string, string], boolean]>([
    ['an address to open', { success: true, message: '', url: 'https://accounts.example/authorize' }, ['info', 'opened'], true],
    ['a refusal', { success: false, message: 'Provider disabled' }, ['error', 'Provider disabled'], false],
    ['a failed call', new Error('down'), ['error', 'failed'], false],
  ])('%s', async (_name, reply, notice, opens) => {
    const backend = fakeBackend({ auth_start_google_sign_in: reply, shell_open_external: null });
    const busy = vi.fn();
    await runBrowserAuthAction(() => window.api.startGoogleSignIn(), busy, addToast(), 'opened', 'failed');
    expect(toast).toHaveBeenCalledWith(...notice);
    expect(argsOf(backend, 'shell_open_external')).toEqual(opens ? [{ url: 'https://accounts.example/authorize' }] : []);
    expect(busy.mock.calls).toEqual([[true], [false]]);
  });
});

describe('signed-in view', () => {
  function view(profile: Partial<CloudAccountProfile> = {}, replies: Record<string, Reply> = {}) {
    const backend = fakeBackend({
      avatars_get_built_in: AVATARS,
      auth_uses_email_links: false,
      auth_get_linked_identities: { success: true, identities: [] },
      auth_update_profile: { success: true, message: 'Profile updated.' },
      ...replies,
    });
    const onRefresh = vi.fn();
    render(<AccountView addToast={addToast()} onSignOut={vi.fn()} cloudState={signedIn(profile)} onRefresh={onRefresh} />);
    return { backend, onRefresh };
  }
  const tile = (label: string) => screen.getByTitle(label);

  it('saves a chosen preset with no picture address, and Discard restores the profile', async () => {
    const { backend, onRefresh } = view();
    await waitFor(() => expect(tile('Glacial Peak').querySelector('img')).not.toBeNull());
    fireEvent.click(tile('Glacial Peak'));
    expect(tile('Glacial Peak')).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(button('Discard'));
    expect(tile('Diamond Knight')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.queryByText('You have unsaved changes')).toBeNull();

    fireEvent.click(tile('Glacial Peak'));
    fireEvent.click(button('Save changes'));
    await waitFor(() => expect(onRefresh).toHaveBeenCalled());
    expect(argsOf(backend, 'auth_update_profile')).toEqual([
      { updates: { displayName: 'Steve', avatarPreset: 'ice', avatarUrl: null, isPrivate: false } },
    ]);
  });

  it('keeps a custom picture when only the display name changes', async () => {
    const { backend } = view({ avatarPreset: null, avatarUrl: 'https://cdn.example/u1/avatar.png' });
    type('Display name', 'Steve Two');
    fireEvent.click(button('Save changes'));
    await waitFor(() => expect(argsOf(backend, 'auth_update_profile')).toHaveLength(1));
    expect(argsOf(backend, 'auth_update_profile')[0]).toEqual({
      updates: { displayName: 'Steve Two', avatarPreset: null, avatarUrl: 'https://cdn.example/u1/avatar.png', isPrivate: false },
    });
  });

  it('shows nothing for a cancelled upload and marks the custom tile after a successful one', async () => {
    let upload: Reply = { success: false, cancelled: true, message: 'Avatar upload cancelled.' };
    const { onRefresh } = view({}, { auth_upload_avatar: () => upload });
    const custom = tile('Upload custom avatar');
    fireEvent.click(custom);
    await settle();
    expect(toast).not.toHaveBeenCalled();
    expect(custom).toHaveAttribute('aria-pressed', 'false');

    upload = { success: true, message: 'Avatar updated.', profile: { ...PROFILE, avatarPreset: null, avatarUrl: 'https://cdn.example/u1/avatar.png' } };
    fireEvent.click(custom);
    await waitFor(() => expect(custom).toHaveAttribute('aria-pressed', 'true'));
    expect(within(custom).getByAltText('Custom avatar')).toHaveAttribute('src', 'https://cdn.example/u1/avatar.png');
    expect(toast).toHaveBeenCalledWith('success', 'Avatar updated.');
    expect(onRefresh).toHaveBeenCalled();

    // A picture that cannot be loaded (the service unreachable) gives way to the person icon.
    const header = document.querySelector('.account-header .avatar-display') as HTMLElement;
    fireEvent.error(within(header).getByAltText('Avatar'));
    expect(within(header).queryByRole('img')).toBeNull();
    expect(header.querySelector('svg')).not.toBeNull();
  });

  it('falls back to the seven built-in avatars without pictures when the list is empty', async () => {
    view({}, { avatars_get_built_in: [] });
    await settle();
    const tiles = document.querySelectorAll('.avatar-tile:not(.avatar-tile--custom)');
    expect([...tiles].map((t) => t.getAttribute('title'))).toEqual([
      'Diamond Knight',
      'Emerald Vagabond',
      'Crimson Sun',
      'Prismarine Deep',
      'Void Walker',
      'Nether Flare',
      'Glacial Peak',
    ]);
    expect(document.querySelectorAll('.avatar-tile img')).toHaveLength(0);
  });

  it('does not save an unchanged username, nor one found taken when saving', async () => {
    let checks = 0;
    const { backend } = view({}, {
      // Free while typing, taken by the time it is saved.
      auth_check_username_availability: () => ({ success: true, available: ++checks === 1 }),
    });
    fireEvent.click(button('Edit username'));
    expect(screen.getByText('Username has not been changed.')).toBeInTheDocument();
    expect(button('Save username')).toBeDisabled();

    type('Username', 'steve_two');
    expect(await screen.findByText('Username is available.')).toBeInTheDocument();
    fireEvent.click(button('Save username'));
    await waitFor(() => expect(toast).toHaveBeenCalledWith('error', 'That username is already taken.'));
    expect(backend.commands()).not.toContain('auth_update_profile');
  });

  it('names the request after the back end and clears the form when no code follows', async () => {
    const { backend } = view({}, {
      auth_uses_email_links: true,
      auth_request_password_change_code: { success: true, message: 'Password changed.', verificationMethod: 'none' },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Security' }));
    const request = await screen.findByRole('button', { name: 'Change password' });
    expect(screen.queryByRole('button', { name: 'Send verification code' })).toBeNull();

    type('Current password', 'secret123');
    type('New password', 'secret123');
    expect(screen.getByText('New password must be different from your current password.')).toBeInTheDocument();
    expect(request).toBeDisabled();

    type('New password', 'better456');
    fireEvent.click(request);
    await waitFor(() => expect(screen.getByLabelText('Current password')).toHaveValue(''));
    expect(screen.getByLabelText('New password')).toHaveValue('');
    expect(argsOf(backend, 'auth_request_password_change_code')).toEqual([
      { input: { currentPassword: 'secret123', newPassword: 'better456' } },
    ]);
  });

  it('a profile without e-mail: no reset link, and resending answers without a call', async () => {
    const { backend } = view({ email: null, emailVerified: false });
    fireEvent.click(button('Resend email'));
    expect(toast).toHaveBeenCalledWith('error', 'No email address is linked to this account.');
    expect(backend.commands()).not.toContain('auth_resend_verification');
    fireEvent.click(screen.getByRole('tab', { name: 'Security' }));
    expect(screen.queryByRole('button', { name: 'Forgot password?' })).toBeNull();
  });

  it('shows an azure identity as Xbox and one without e-mail as connected', async () => {
    view({}, {
      auth_get_linked_identities: {
        success: true,
        identities: [
          { provider: 'azure', identityId: 'a', email: 'steve@live.example' },
          { provider: 'google', identityId: 'g', email: null },
        ],
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Security' }));
    expect(await screen.findByText('Connected as steve@live.example')).toBeInTheDocument();
    expect(screen.getByText('Google account connected')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Connect/ })).toBeNull();
  });
});

describe('avatar pictures', () => {
  it('shows only an https address, never another scheme', () => {
    const presets = new Map();
    for (const url of ['javascript:alert(1)', 'data:image/png;base64,AAAA', 'http://x.test/a.png', 'not a url']) {
      const { container, unmount } = render(<AvatarDisplay avatarPreset={null} avatarUrl={url} builtInAvatarById={presets} altText="me" />);
      expect(container.querySelector('img')).toBeNull();
      unmount();
    }
    for (const url of ['https://cdn.example/u1/avatar.png', 'http://127.0.0.1:5/storage/v1/object/public/a.png']) {
      const { container, unmount } = render(<AvatarDisplay avatarPreset={null} avatarUrl={url} builtInAvatarById={presets} altText="me" />);
      expect(container.querySelector('img')?.getAttribute('src')).toBe(url);
      unmount();
    }
  });
});
