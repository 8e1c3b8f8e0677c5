// The signed-in view of the Account page: the profile and its avatar, the username, privacy,
// the password, the e-mail address and the linked Google and Xbox accounts.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../../components/ConfirmDialog';
import { Icon } from '../../components/Icon';
import { useFocusKeptThroughBusy } from '../../components/modalStack';
import { ToggleSwitch } from '../../components/ToggleSwitch';
import { useLeaveGuard } from '../../shell/leaveGuard';
import type { AddToast } from '../../stores/toasts';
import {
  FALLBACK_AVATARS,
  passwordRule,
  runBrowserAuthAction,
  trimText,
  useUsernameCheck,
  usernameLine,
  usernameRule,
  type AuthActionReply,
  type AuthCallbackResult,
  type BuiltInAvatar,
  type CloudAccountProfile,
  type CloudAuthState,
  type LinkedIdentity,
  type UsernameAvailabilityReply,
} from './accountRules';
import { AvatarDisplay, AvatarPicker } from './AvatarPicker';
import { ActionButton, Field, GoogleLogo, PasswordInput, Spinner, TextInput, XboxLogo, cx } from './parts';

export interface AccountViewProps {
  addToast: AddToast;
  onSignOut: () => void;
  cloudState: CloudAuthState;
  onRefresh: () => void;
}

interface ProfileEdit {
  displayName: string;
  avatarPreset: string | null;
  avatarUrl: string | null;
  isPrivate: boolean;
}

const editOf = (profile: CloudAccountProfile): ProfileEdit => ({
  displayName: profile.displayName ?? '',
  avatarPreset: profile.avatarPreset ?? null,
  avatarUrl: profile.avatarUrl ?? null,
  isPrivate: Boolean(profile.isPrivate),
});

const sameEdit = (a: ProfileEdit, b: ProfileEdit) =>
  a.displayName === b.displayName && a.avatarPreset === b.avatarPreset && a.avatarUrl === b.avatarUrl && a.isPrivate === b.isPrivate;

export function AccountView({ addToast, onSignOut, cloudState, onRefresh }: AccountViewProps) {
  const { t } = useTranslation();
  const profile = cloudState.profile as CloudAccountProfile;
  const saved = editOf(profile);

  const [busy, setBusy] = useState(false);
  // A wrong password or code leaves the focus in its field, not on the page's body.
  useFocusKeptThroughBusy(busy);
  const [pending, setPending] = useState<ProfileEdit>(saved);
  const [avatars, setAvatars] = useState<BuiltInAvatar[]>([]);
  const [usesEmailLinks, setUsesEmailLinks] = useState(false);
  const [identities, setIdentities] = useState<LinkedIdentity[]>([]);
  const [section, setSection] = useState<'profile' | 'security'>('profile');
  const [googleBusy, setGoogleBusy] = useState(false);
  const [xboxBusy, setXboxBusy] = useState(false);

  const [editingUsername, setEditingUsername] = useState(false);
  const [usernameInput, setUsernameInput] = useState(profile.username);

  const [currentPassword, setCurrentPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [code, setCode] = useState('');
  const [changeCodeSent, setChangeCodeSent] = useState(false);
  const [resetCode, setResetCode] = useState(false);
  const [showCurrent, setShowCurrent] = useState(false);
  const [showNew, setShowNew] = useState(false);

  // A new profile from the back end replaces the pending edit.
  const savedKey = JSON.stringify(saved);
  useEffect(() => {
    setPending(editOf(profile));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [savedKey]);
  useEffect(() => {
    if (!editingUsername) setUsernameInput(profile.username);
  }, [editingUsername, profile.username]);

  useEffect(() => {
    window.api
      .getBuiltInAvatars()
      .then((list: BuiltInAvatar[]) => setAvatars(Array.isArray(list) ? list : []))
      .catch(() => undefined);
    window.api
      .cloudUsesEmailLinks()
      .then((links: boolean) => setUsesEmailLinks(links === true))
      .catch(() => undefined);
  }, []);

  const fetchIdentities = () => {
    window.api
      .getLinkedIdentities()
      .then((reply: { success: boolean; identities?: LinkedIdentity[] }) => {
        if (reply?.success && Array.isArray(reply.identities)) setIdentities(reply.identities);
      })
      .catch(() => undefined);
  };
  useEffect(fetchIdentities, [cloudState.authenticated]);
  useEffect(
    () =>
      window.api.onAuthCallback((result: AuthCallbackResult) => {
        if (result?.success) fetchIdentities();
      }),
    [],
  );

  const avatarById = useMemo(() => new Map(avatars.map((a) => [a.id, a])), [avatars]);
  const tiles: BuiltInAvatar[] = avatars.length ? avatars : FALLBACK_AVATARS.map(({ id, label }) => ({ id, label, path: null }));
  const unsaved = !sameEdit(pending, saved);
  // A move to another page while the profile has unsaved changes: asked before it happens.
  const [leaving, setLeaving] = useState<{ proceed: () => void } | null>(null);
  useLeaveGuard(unsaved, (proceed) => setLeaving({ proceed }));
  const google = identities.find((i) => i.provider === 'google');
  const xbox = identities.find((i) => i.provider === 'azure');

  const act = async (action: () => Promise<void>) => {
    setBusy(true);
    try {
      await action();
    } catch {
      // The back end gave no reply: nothing to show.
    } finally {
      setBusy(false);
    }
  };
  // Shows a reply; true when it succeeded.
  const report = (reply: AuthActionReply): boolean => {
    addToast(reply.success ? 'success' : 'error', reply.message);
    return reply.success;
  };

  // ---------------------------------------------------------------- header

  const signOut = () =>
    act(async () => {
      const reply: AuthActionReply = await window.api.signOutCloudAccount();
      if (report(reply)) onSignOut();
    });

  const resendVerification = () => {
    if (!profile.email) {
      addToast('error', t('error.noAccountEmail'));
      return;
    }
    void act(async () => {
      report(await window.api.resendCloudVerification(profile.email ?? ''));
    });
  };

  // ---------------------------------------------------------------- profile

  const upload = () =>
    act(async () => {
      const reply: AuthActionReply & { cancelled?: boolean } = await window.api.uploadCloudAvatar();
      if (reply.cancelled) return;
      if (!report(reply)) return;
      if (reply.profile) {
        const uploaded = reply.profile;
        setPending((p) => ({ ...p, avatarPreset: uploaded.avatarPreset ?? null, avatarUrl: uploaded.avatarUrl ?? null }));
      }
      onRefresh();
    });

  const save = () => {
    if (!unsaved) return;
    void act(async () => {
      const reply: AuthActionReply = await window.api.updateCloudProfile({
        displayName: pending.displayName,
        avatarPreset: pending.avatarPreset,
        avatarUrl: pending.avatarUrl,
        isPrivate: pending.isPrivate,
      });
      if (report(reply)) onRefresh();
    });
  };

  const usernameChanged = trimText(usernameInput) !== profile.username;
  const check = useUsernameCheck(usernameInput, editingUsername && usernameChanged, t);
  const usernameMessage = usernameRule(usernameInput, t);
  const canSaveUsername =
    !busy && trimText(usernameInput) !== '' && usernameChanged && !usernameMessage && check.status !== 'taken' && check.status !== 'checking';
  let usernameLineShown: { text: string; tone: string };
  if (!editingUsername) usernameLineShown = { text: t('auth.usernameEditHint'), tone: 'hint' };
  else if (usernameMessage) usernameLineShown = { text: usernameMessage, tone: 'error' };
  else if (!trimText(usernameInput)) usernameLineShown = { text: t('auth.usernameHint'), tone: 'hint' };
  else if (!usernameChanged) usernameLineShown = { text: t('auth.usernameUnchanged'), tone: 'hint' };
  else usernameLineShown = usernameLine(null, check, t);

  const startEditing = () => {
    setUsernameInput(profile.username);
    check.setResult('idle');
    setEditingUsername(true);
  };
  const cancelEditing = () => {
    setUsernameInput(profile.username);
    check.setResult('idle');
    setEditingUsername(false);
  };
  const saveUsername = () => {
    const trimmed = trimText(usernameInput);
    if (!trimmed) {
      addToast('error', t('error.usernameRequired'));
      return;
    }
    if (usernameMessage) {
      addToast('error', usernameMessage);
      return;
    }
    if (!usernameChanged) {
      cancelEditing();
      return;
    }
    void act(async () => {
      const availability: UsernameAvailabilityReply = await window.api.checkUsernameAvailability(trimmed);
      if (availability?.success && !availability.available) {
        check.setResult('taken', t('auth.usernameTaken'));
        addToast('error', t('auth.usernameTaken'));
        return;
      }
      const reply: AuthActionReply = await window.api.updateCloudProfile({ username: trimmed });
      if (!report(reply)) return;
      setEditingUsername(false);
      check.setResult('idle');
      onRefresh();
    });
  };

  // ---------------------------------------------------------------- security

  const newPasswordMessage = passwordRule(newPassword, t);
  const samePassword = currentPassword !== '' && newPassword !== '' && currentPassword === newPassword;
  const newPasswordLine = newPasswordMessage
    ? { text: newPasswordMessage, tone: 'error' as const }
    : samePassword
      ? { text: t('auth.passwordMustBeDifferent'), tone: 'error' as const }
      : { text: t('auth.passwordHint'), tone: 'hint' as const };
  const canRequest = currentPassword !== '' && newPassword !== '' && !newPasswordMessage && !samePassword;

  const clearPasswordForm = () => {
    setCurrentPassword('');
    setNewPassword('');
    setCode('');
    setChangeCodeSent(false);
    setResetCode(false);
    setShowCurrent(false);
    setShowNew(false);
  };

  const forgot = () => {
    if (!profile.email) {
      addToast('error', t('error.noAccountEmail'));
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.sendCloudPasswordReset(profile.email ?? '');
      if (!report(reply)) return;
      setCurrentPassword('');
      setShowCurrent(false);
      setChangeCodeSent(false);
      setCode('');
      if (reply.verificationMethod !== 'link') setResetCode(true);
    });
  };

  const confirmReset = () => {
    if (!profile.email) {
      addToast('error', t('error.noAccountEmail'));
      return;
    }
    if (!code.trim()) {
      addToast('error', t('error.verificationCodeRequired'));
      return;
    }
    if (newPasswordMessage) {
      addToast('error', newPasswordMessage);
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.confirmCloudPasswordReset({
        email: profile.email,
        verificationCode: code.trim(),
        newPassword,
      });
      if (!report(reply)) return;
      clearPasswordForm();
      onRefresh();
    });
  };

  const requestChange = () => {
    if (!currentPassword) {
      addToast('error', t('error.currentPasswordRequired'));
      return;
    }
    if (!newPassword) {
      addToast('error', t('error.newPasswordRequired'));
      return;
    }
    if (newPasswordMessage || samePassword) {
      addToast('error', newPasswordMessage ?? t('auth.passwordMustBeDifferent'));
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.requestCloudPasswordChangeCode({ currentPassword, newPassword });
      if (!report(reply)) return;
      if (reply.verificationMethod === 'none') {
        clearPasswordForm();
        onRefresh();
      } else {
        setChangeCodeSent(true);
        setCode('');
      }
    });
  };

  const confirmChange = () => {
    if (!code.trim()) {
      addToast('error', t('error.verificationCodeRequired'));
      return;
    }
    if (newPasswordMessage || samePassword) {
      addToast('error', newPasswordMessage ?? t('auth.passwordMustBeDifferent'));
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.confirmCloudPasswordChange({ newPassword, verificationCode: code.trim() });
      if (report(reply)) clearPasswordForm();
    });
  };

  const connectGoogle = () =>
    runBrowserAuthAction(
      () => window.api.connectGoogleIdentity(),
      setGoogleBusy,
      addToast,
      t('auth.googleConnectBrowserOpened'),
      t('auth.googleConnectFailed'),
    );
  const connectXbox = () =>
    runBrowserAuthAction(
      () => window.api.connectXboxIdentity(),
      setXboxBusy,
      addToast,
      t('auth.xboxConnectBrowserOpened'),
      t('auth.xboxConnectFailed'),
    );

  // ---------------------------------------------------------------- layout

  const block = (title: string, description: string | null, children: React.ReactNode, className?: string) => (
    <section className={cx('account-block', className)}>
      <h2 className="account-block__title">{title}</h2>
      {description ? <p className="account-block__description">{description}</p> : null}
      {children}
    </section>
  );

  const providerRow = (
    logo: React.ReactNode,
    name: string,
    identity: LinkedIdentity | undefined,
    texts: { connectedAs: string; connected: string; notConnected: string; connect: string },
    connect: () => void,
    ownBusy: boolean,
  ) => (
    <div className="account-provider-row">
      <span className="account-provider-row__logo">{ownBusy ? <Spinner small /> : logo}</span>
      <span className="account-provider-row__text">
        <span className="account-provider-row__name">{name}</span>
        <span className={cx('account-provider-row__status', identity && 'account-provider-row__status--linked')}>
          {identity ? (identity.email ? texts.connectedAs : texts.connected) : texts.notConnected}
        </span>
      </span>
      {identity ? (
        <Icon name="check" size={16} className="account-provider-row__check" />
      ) : (
        <button type="button" className="btn btn--secondary btn--sm" onClick={connect} disabled={ownBusy || busy}>
          {texts.connect}
        </button>
      )}
    </div>
  );

  const profileSection = (
    <>
      {block(
        t('section.avatar'),
        t('section.avatarDesc'),
        <AvatarPicker
          presets={tiles}
          selectedPreset={pending.avatarPreset}
          selectedAvatarUrl={pending.avatarUrl}
          uploading={busy}
          onSelectPreset={(id) => setPending((p) => ({ ...p, avatarPreset: id, avatarUrl: null }))}
          onUploadCustom={upload}
        />,
      )}
      {block(
        t('section.identity'),
        null,
        <div className="account-identity">
          <Field id="profile-display-name" label={t('label.displayName')}>
            <TextInput
              id="profile-display-name"
              value={pending.displayName}
              maxLength={40}
              onChange={(e) => {
                const value = e.target.value;
                setPending((p) => ({ ...p, displayName: value }));
              }}
              disabled={busy}
            />
          </Field>
          <Field
            id="profile-username"
            label={t('label.username')}
            line={usernameLineShown.text}
            tone={usernameLineShown.tone as 'hint'}
          >
            <div className="account-username">
              <span className="account-username__at">@</span>
              <TextInput
                id="profile-username"
                value={usernameInput}
                maxLength={24}
                onChange={(e) => setUsernameInput(e.target.value)}
                disabled={!editingUsername || busy}
                invalid={editingUsername && (Boolean(usernameMessage) || check.status === 'taken')}
              />
              {editingUsername ? (
                <>
                  <button type="button" className="account-icon-btn" title={t('common.cancel')} aria-label={t('common.cancel')} onClick={cancelEditing} disabled={busy}>
                    <Icon name="x" size={15} />
                  </button>
                  <button
                    type="button"
                    className="account-icon-btn account-icon-btn--confirm"
                    title={t('tooltip.saveUsername')}
                    aria-label={t('tooltip.saveUsername')}
                    onClick={saveUsername}
                    disabled={!canSaveUsername}
                  >
                    <Icon name="check" size={15} />
                  </button>
                </>
              ) : (
                <button type="button" className="account-icon-btn" title={t('tooltip.editUsername')} aria-label={t('tooltip.editUsername')} onClick={startEditing} disabled={busy}>
                  <Icon name="pencil" size={15} />
                </button>
              )}
            </div>
          </Field>
        </div>,
      )}
      {block(
        t('section.privacy'),
        null,
        <div className="account-toggle-row">
          <span className="account-toggle-row__text">
            <span className="account-toggle-row__label">{t('label.privateProfile')}</span>
            <span className="account-toggle-row__description">{t('label.privateProfileDesc')}</span>
          </span>
          <ToggleSwitch
            checked={pending.isPrivate}
            title={t('label.privateProfile')}
            onChange={(e) => {
              const checked = e.target.checked;
              setPending((p) => ({ ...p, isPrivate: checked }));
            }}
            disabled={busy}
          />
        </div>,
      )}
    </>
  );

  const requestLabel = usesEmailLinks ? t('section.changePassword') : changeCodeSent ? t('common.sendNewCode') : t('common.sendVerificationCode');
  const securitySection = (
    <>
      {block(
        t('section.changePassword'),
        t('section.changePasswordDesc'),
        <div className="account-form">
          {resetCode ? (
            <>
              <p className="account-form__text">{t('auth.forgotCodeDesc')}</p>
              <Field id="security-reset-code" label={t('label.verificationCode')}>
                <TextInput
                  id="security-reset-code"
                  value={code}
                  onChange={(e) => setCode(e.target.value)}
                  placeholder={t('placeholder.digitCode')}
                  autoComplete="one-time-code"
                  maxLength={6}
                  disabled={busy}
                />
              </Field>
            </>
          ) : (
            <Field id="security-current-password" label={t('label.currentPassword')}>
              <PasswordInput
                id="security-current-password"
                value={currentPassword}
                onChange={(e) => setCurrentPassword(e.target.value)}
                placeholder={t('placeholder.currentPassword')}
                autoComplete="current-password"
                shown={showCurrent}
                onToggle={() => setShowCurrent((s) => !s)}
                disabled={busy}
              />
              {profile.email ? (
                <button type="button" className="account-link" onClick={forgot} disabled={busy}>
                  {t('auth.forgotPassword')}
                </button>
              ) : null}
            </Field>
          )}
          <Field id="security-new-password" label={t('label.newPassword')} line={newPasswordLine.text} tone={newPasswordLine.tone}>
            <PasswordInput
              id="security-new-password"
              value={newPassword}
              onChange={(e) => setNewPassword(e.target.value)}
              placeholder={t('placeholder.newPassword')}
              autoComplete="new-password"
              shown={showNew}
              onToggle={() => setShowNew((s) => !s)}
              invalid={Boolean(newPasswordMessage) || samePassword}
              disabled={busy}
            />
          </Field>
          {resetCode ? (
            <div className="account-actions">
              <ActionButton busy={busy} disabled={busy || !code.trim() || !newPassword || Boolean(newPasswordMessage)} onClick={confirmReset}>
                {t('common.resetPassword')}
              </ActionButton>
              <ActionButton variant="secondary" disabled={busy} onClick={forgot}>
                {t('common.resendCode')}
              </ActionButton>
              <ActionButton variant="ghost" disabled={busy} onClick={clearPasswordForm}>
                {t('common.cancel')}
              </ActionButton>
            </div>
          ) : (
            <>
              <div className="account-actions">
                <ActionButton busy={busy && !changeCodeSent} disabled={busy || !canRequest} onClick={requestChange}>
                  {requestLabel}
                </ActionButton>
              </div>
              {changeCodeSent ? (
                <>
                  <Field id="security-change-code" label={t('label.emailVerificationCode')} line={t('auth.checkInbox')}>
                    <TextInput
                      id="security-change-code"
                      value={code}
                      onChange={(e) => setCode(e.target.value)}
                      placeholder={t('placeholder.enterCode')}
                      autoComplete="one-time-code"
                      disabled={busy}
                    />
                  </Field>
                  <div className="account-actions">
                    <ActionButton busy={busy} disabled={busy || !code.trim() || Boolean(newPasswordMessage) || samePassword || !newPassword} onClick={confirmChange}>
                      {t('common.verifyAndUpdate')}
                    </ActionButton>
                    <ActionButton variant="secondary" disabled={busy || !canRequest} onClick={requestChange}>
                      {t('common.resendCode')}
                    </ActionButton>
                    <ActionButton variant="ghost" disabled={busy} onClick={clearPasswordForm}>
                      {t('common.cancel')}
                    </ActionButton>
                  </div>
                </>
              ) : null}
            </>
          )}
        </div>,
      )}
      {block(
        t('section.accountEmail'),
        t('section.accountEmailDesc'),
        <div className="account-form">
          <TextInput id="security-email" value={profile.email ?? ''} disabled readOnly aria-label={t('section.accountEmail')} />
          <p className={cx('account-field__line', profile.emailVerified ? 'account-field__line--success' : 'account-field__line--hint')}>
            {profile.emailVerified ? t('status.verified') : t('status.notVerified')}
          </p>
          {!profile.emailVerified ? (
            <div className="account-actions">
              <ActionButton variant="secondary" disabled={busy} onClick={resendVerification}>
                {t('common.resendVerification')}
              </ActionButton>
            </div>
          ) : null}
        </div>,
      )}
      {block(
        t('section.googleAccount'),
        t('section.googleAccountDesc'),
        providerRow(
          <GoogleLogo size={22} />,
          t('common.google'),
          google,
          {
            connectedAs: t('auth.googleConnectedAs', { email: google?.email ?? '' }),
            connected: t('auth.googleConnected'),
            notConnected: t('auth.googleNotConnected'),
            connect: t('auth.connectGoogle'),
          },
          connectGoogle,
          googleBusy,
        ),
      )}
      {block(
        t('section.xboxAccount'),
        t('section.xboxAccountDesc'),
        providerRow(
          <XboxLogo size={22} />,
          t('common.xbox'),
          xbox,
          {
            connectedAs: t('auth.xboxConnectedAs', { email: xbox?.email ?? '' }),
            connected: t('auth.xboxConnected'),
            notConnected: t('auth.xboxNotConnected'),
            connect: t('auth.connectXbox'),
          },
          connectXbox,
          xboxBusy,
        ),
      )}
    </>
  );

  return (
    <div className="account-view">
      <div className="account-header">
        <AvatarDisplay
          avatarPreset={pending.avatarPreset}
          avatarUrl={pending.avatarUrl}
          builtInAvatarById={avatarById}
          size={100}
          altText={t('avatar.avatarAlt')}
        />
        <div className="account-header__text">
          <h1 className="account-header__name">{profile.displayName || profile.username}</h1>
          <p className="account-header__username">@{profile.username}</p>
          <p className="account-header__email">
            <span>{profile.email}</span>
            <span className={cx('account-badge', profile.emailVerified ? 'account-badge--verified' : 'account-badge--unverified')}>
              {profile.emailVerified ? <Icon name="check" size={11} strokeWidth={3} /> : null}
              {profile.emailVerified ? t('badge.verified') : t('badge.unverified')}
            </span>
          </p>
        </div>
        <ActionButton variant="secondary" className="account-header__signout" disabled={busy} onClick={signOut}>
          {t('common.signOut')}
        </ActionButton>
      </div>
      {!profile.emailVerified ? (
        <div className="account-banner" role="alert">
          <Icon name="info" size={18} />
          <span className="account-banner__text">{t('auth.verifyEmailBanner')}</span>
          <button type="button" className="btn btn--secondary btn--sm" onClick={resendVerification} disabled={busy}>
            {t('common.resendEmail')}
          </button>
        </div>
      ) : null}
      <div className="account-sections" role="tablist">
        <button
          type="button"
          role="tab"
          aria-selected={section === 'profile'}
          className={cx('account-section-tab', section === 'profile' && 'account-section-tab--active')}
          onClick={() => setSection('profile')}
        >
          <Icon name="user" size={15} />
          {t('section.profile')}
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={section === 'security'}
          className={cx('account-section-tab', section === 'security' && 'account-section-tab--active')}
          onClick={() => setSection('security')}
        >
          <Icon name="lock" size={15} />
          {t('section.security')}
        </button>
      </div>
      <div className="account-section">{section === 'profile' ? profileSection : securitySection}</div>
      {unsaved ? (
        <div className="account-savebar" data-action-bar="">
          <span className="account-savebar__text">{t('status.unsavedChanges')}</span>
          <ActionButton variant="ghost" disabled={busy} onClick={() => setPending(saved)}>
            {t('common.discard')}
          </ActionButton>
          <ActionButton disabled={busy} onClick={save}>
            {busy ? t('common.saving') : t('common.saveChanges')}
          </ActionButton>
        </div>
      ) : null}
      {leaving ? (
        <ConfirmDialog
          title={t('status.unsavedChanges')}
          body={t('modal.leaveUnsavedBody')}
          confirmLabel={t('modal.leaveWithoutSaving')}
          cancelLabel={t('modal.stayOnPage')}
          onConfirm={() => {
            setLeaving(null);
            leaving.proceed();
          }}
          onCancel={() => setLeaving(null)}
        />
      ) : null}
    </div>
  );
}
