// The signed-out view of the Account page: create an account or sign in, verify the address,
// reset a forgotten password.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { useFocusKeptThroughBusy } from '../../components/modalStack';
import type { AddToast } from '../../stores/toasts';
import {
  displayNameRule,
  emailRule,
  identifierRule,
  normalizeVerificationCode,
  passwordRule,
  randomAvatarPreset,
  runBrowserAuthAction,
  trimText,
  useUsernameCheck,
  usernameLine,
  usernameRule,
  verificationCodeRule,
  type AuthActionReply,
  type UsernameAvailabilityReply,
} from './accountRules';
import { ActionButton, Field, GoogleLogo, MailSentIcon, PasswordInput, Spinner, TextInput, XboxLogo, cx } from './parts';

export interface AccountAuthViewProps {
  addToast: AddToast;
  onSuccess: () => void;
  // Where the random avatar of a new account comes from (tests give their own).
  random?: () => number;
}

export function AccountAuthView({ addToast, onSuccess, random = Math.random }: AccountAuthViewProps) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<'signup' | 'signin'>('signup');
  const [busy, setBusy] = useState(false);
  // A wrong password or code leaves the focus in its field, not on the page's body.
  useFocusKeptThroughBusy(busy);
  const [googleBusy, setGoogleBusy] = useState(false);
  const [xboxBusy, setXboxBusy] = useState(false);

  const [displayName, setDisplayName] = useState('');
  const [username, setUsername] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);

  const [identifier, setIdentifier] = useState('');
  const [signInPassword, setSignInPassword] = useState('');
  const [showSignInPassword, setShowSignInPassword] = useState(false);

  const [pendingEmail, setPendingEmail] = useState('');
  const [code, setCode] = useState('');
  const [awaitingLink, setAwaitingLink] = useState(false);
  const [codeView, setCodeView] = useState(false);
  const [forgot, setForgot] = useState(false);
  const [resetCode, setResetCode] = useState(false);
  const [resetLinkEmail, setResetLinkEmail] = useState('');
  const [resetEmail, setResetEmail] = useState('');
  const [resetVerification, setResetVerification] = useState('');
  const [resetPassword, setResetPassword] = useState('');
  const [showResetPassword, setShowResetPassword] = useState(false);

  const check = useUsernameCheck(username, mode === 'signup' && !codeView, t);
  const exampleEmail = t('placeholder.email');

  // Runs one action of the view at a time; a call that fails outright shows nothing.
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

  const googleSignIn = () =>
    runBrowserAuthAction(
      () => window.api.startGoogleSignIn(),
      setGoogleBusy,
      addToast,
      t('auth.googleSignInBrowserOpened'),
      t('auth.googleSignInFailed'),
    );
  const xboxSignIn = () =>
    runBrowserAuthAction(
      () => window.api.startXboxSignIn(),
      setXboxBusy,
      addToast,
      t('auth.xboxSignInBrowserOpened'),
      t('auth.xboxSignInFailed'),
    );

  const chooseMode = (next: 'signup' | 'signin') => {
    setMode(next);
    setForgot(false);
    setCodeView(false);
    if (next === 'signup') setShowPassword(false);
    else setShowSignInPassword(false);
  };
  const goToSignIn = () => {
    setMode('signin');
    setForgot(false);
    setCodeView(false);
    setShowSignInPassword(false);
    setCode('');
  };
  const backToSignUp = () => {
    setMode('signup');
    setForgot(false);
    setCodeView(false);
    setShowPassword(false);
    setCode('');
  };

  // ---------------------------------------------------------------- sign-up

  const displayNameMessage = displayNameRule(displayName, t);
  const usernameMessage = usernameRule(username, t);
  const emailMessage = emailRule(email, t);
  const passwordMessage = passwordRule(password, t);
  const line = usernameLine(usernameMessage, check, t);
  const canCreate =
    trimText(displayName) !== '' &&
    trimText(username) !== '' &&
    trimText(email) !== '' &&
    password !== '' &&
    !displayNameMessage &&
    !usernameMessage &&
    !emailMessage &&
    !passwordMessage &&
    check.status !== 'taken' &&
    check.status !== 'checking';

  const signUp = (event?: FormEvent) => {
    event?.preventDefault();
    const trimmedEmail = trimText(email);
    const trimmedUsername = trimText(username);
    if (!trimmedEmail || !password.trim() || !trimmedUsername || !trimText(displayName)) {
      addToast('error', t('error.allFieldsRequired'));
      return;
    }
    const firstRule = displayNameMessage ?? usernameMessage ?? emailMessage ?? passwordMessage;
    if (firstRule) {
      addToast('error', firstRule);
      return;
    }
    void act(async () => {
      const availability: UsernameAvailabilityReply | null = await window.api
        .checkUsernameAvailability(trimmedUsername)
        .catch(() => null);
      if (availability?.success && !availability.available) {
        check.setResult('taken', t('auth.usernameTaken'));
        addToast('error', t('auth.usernameTaken'));
        return;
      }
      const reply: AuthActionReply = await window.api.signUpCloudAccount({
        email: trimmedEmail,
        password,
        username,
        displayName,
        avatarPreset: randomAvatarPreset(random),
      });
      if (!reply.success) {
        addToast('error', reply.message);
        return;
      }
      addToast('success', reply.message);
      if (reply.requiresEmailVerification) {
        setPendingEmail(trimmedEmail);
        setCode('');
        setIdentifier(trimmedEmail);
        setPassword('');
        if (reply.verificationMethod === 'link') setAwaitingLink(true);
        else setCodeView(true);
      } else {
        onSuccess();
      }
    });
  };

  // ---------------------------------------------------------------- verification

  const codeMessage = verificationCodeRule(code, t);
  const verifyCode = () => {
    if (!pendingEmail) {
      addToast('error', t('auth.noPendingVerification'));
      return;
    }
    if (!code.trim()) {
      addToast('error', t('auth.enterVerificationCode'));
      return;
    }
    const normalized = normalizeVerificationCode(code);
    if (!normalized) {
      addToast('error', t('auth.invalidVerificationCode'));
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.verifyCloudEmailCode({ email: pendingEmail, verificationCode: normalized });
      if (!reply.success) {
        addToast('error', reply.message);
        return;
      }
      addToast('success', reply.message);
      setCode('');
      goToSignIn();
    });
  };

  const resend = () => {
    if (!pendingEmail && !awaitingLink) {
      addToast('error', t('auth.noPendingVerification'));
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.resendCloudVerification(pendingEmail);
      addToast(reply.success ? 'success' : 'error', reply.message);
    });
  };

  const checkVerification = async (quiet: boolean) => {
    const reply: AuthActionReply = await window.api.checkCloudEmailVerification();
    if (reply.success) {
      addToast('success', reply.message);
      setAwaitingLink(false);
      onSuccess();
    } else if (!quiet) {
      addToast(reply.requiresEmailVerification ? 'info' : 'error', reply.message);
    }
  };

  // While the check-your-email notice shows, coming back to the window checks again quietly.
  // The desktop window can report one return as several focus events: one check at a time.
  const quietCheck = useRef(checkVerification);
  quietCheck.current = checkVerification;
  const quietCheckRunning = useRef(false);
  useEffect(() => {
    if (!awaitingLink) return undefined;
    const onFocus = () => {
      if (quietCheckRunning.current) return;
      quietCheckRunning.current = true;
      quietCheck.current(true)
        .catch(() => undefined)
        .finally(() => {
          quietCheckRunning.current = false;
        });
    };
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [awaitingLink]);

  const useDifferentAccount = () =>
    act(async () => {
      await window.api.signOutCloudAccount();
      setAwaitingLink(false);
      setPendingEmail('');
      setMode('signin');
    });

  // ---------------------------------------------------------------- sign-in

  const identifierMessage = identifierRule(identifier, t);
  const canSignIn = trimText(identifier) !== '' && signInPassword !== '' && !identifierMessage;
  const signIn = (event?: FormEvent) => {
    event?.preventDefault();
    const trimmed = trimText(identifier);
    if (!trimmed || !signInPassword.trim()) {
      addToast('error', t('error.emailPasswordRequired'));
      return;
    }
    if (identifierMessage) {
      addToast('error', identifierMessage);
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.signInCloudAccount({ email: trimmed, password: signInPassword });
      if (!reply.success) {
        if (reply.requiresEmailVerification && reply.verificationMethod === 'link') {
          setPendingEmail(trimmed.includes('@') ? trimmed : '');
          setSignInPassword('');
          setAwaitingLink(true);
          addToast('info', reply.message);
        } else {
          addToast('error', reply.message);
        }
        return;
      }
      addToast('success', reply.message);
      onSuccess();
    });
  };

  // ---------------------------------------------------------------- reset

  const resetEmailMessage = emailRule(resetEmail, t);
  const requestReset = (event?: FormEvent) => {
    event?.preventDefault();
    const trimmed = trimText(resetEmail);
    if (!trimmed) {
      addToast('error', t('error.enterEmailAddress'));
      return;
    }
    if (resetEmailMessage) {
      addToast('error', resetEmailMessage);
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.sendCloudPasswordReset(trimmed);
      if (!reply.success) {
        addToast('error', reply.message);
        return;
      }
      addToast('success', reply.message);
      setForgot(false);
      if (reply.verificationMethod === 'link') setResetLinkEmail(trimmed);
      else setResetCode(true);
    });
  };

  const confirmReset = (event?: FormEvent) => {
    event?.preventDefault();
    const trimmedCode = resetVerification.trim();
    if (!trimmedCode || !resetPassword) {
      addToast('error', t('error.fillRequiredFields'));
      return;
    }
    void act(async () => {
      const reply: AuthActionReply = await window.api.confirmCloudPasswordReset({
        email: trimText(resetEmail),
        verificationCode: trimmedCode,
        newPassword: resetPassword,
      });
      if (!reply.success) {
        addToast('error', reply.message);
        return;
      }
      addToast('success', reply.message);
      setResetCode(false);
      setResetVerification('');
      setResetPassword('');
    });
  };

  // ---------------------------------------------------------------- layout

  const providerButtons = (signUpWording: boolean) => (
    <>
      <div className="account-providers">
        <button type="button" className="btn btn--secondary account-provider" onClick={googleSignIn} disabled={googleBusy || busy}>
          {googleBusy ? <Spinner small /> : <GoogleLogo />}
          <span>{signUpWording ? t('auth.signUpWithGoogle') : t('auth.signInWithGoogle')}</span>
        </button>
        <button type="button" className="btn btn--secondary account-provider" onClick={xboxSignIn} disabled={xboxBusy || busy}>
          {xboxBusy ? <Spinner small /> : <XboxLogo />}
          <span>{signUpWording ? t('auth.signUpWithXbox') : t('auth.signInWithXbox')}</span>
        </button>
      </div>
      <div className="account-divider">
        <span>{t('auth.or')}</span>
      </div>
    </>
  );

  const backButton = (onClick: () => void) => (
    <button type="button" className="account-back" onClick={onClick} disabled={busy}>
      <Icon name="chevronLeft" size={14} />
      {t('common.backToSignIn')}
    </button>
  );

  let body;
  if (awaitingLink) {
    body = (
      <div className="account-notice">
        <MailSentIcon />
        <h3 className="account-notice__title">{t('auth.checkEmailTitle')}</h3>
        <p className="account-notice__text">
          {pendingEmail ? t('auth.checkEmailLinkSent', { email: pendingEmail }) : t('auth.checkEmailLinkSentNoAddress')}
        </p>
        <p className="account-notice__hint">{t('auth.checkEmailAutoHint')}</p>
        <div className="account-notice__actions">
          <ActionButton busy={busy} disabled={busy} onClick={() => act(() => checkVerification(false))}>
            {t('common.iveVerifiedEmail')}
          </ActionButton>
          <ActionButton variant="secondary" disabled={busy} onClick={resend}>
            {t('common.resendVerification')}
          </ActionButton>
          <ActionButton variant="ghost" disabled={busy} onClick={useDifferentAccount}>
            {t('common.useDifferentAccount')}
          </ActionButton>
        </div>
      </div>
    );
  } else if (codeView) {
    body = (
      <div className="account-notice">
        <MailSentIcon />
        <h3 className="account-notice__title">{t('auth.accountCreated')}</h3>
        <p className="account-notice__text">
          {t('auth.verificationSent', { email: pendingEmail || exampleEmail })} {t('auth.verificationOptions')}
        </p>
        <Field
          id="account-verification-code"
          label={t('auth.verificationCodeLabel')}
          line={codeMessage ?? t('auth.verificationCodeHint')}
          tone={codeMessage ? 'error' : 'hint'}
          className="account-field--code"
        >
          <TextInput
            id="account-verification-code"
            value={code}
            onChange={(e) => setCode(e.target.value)}
            placeholder={t('placeholder.verificationCode')}
            maxLength={7}
            inputMode="numeric"
            autoComplete="one-time-code"
            invalid={Boolean(codeMessage)}
            disabled={busy}
          />
        </Field>
        <ActionButton busy={busy} disabled={busy || !pendingEmail || normalizeVerificationCode(code) === null} onClick={verifyCode}>
          {t('common.verifyAndSignIn')}
        </ActionButton>
        <div className="account-divider">
          <span>{t('auth.or')}</span>
        </div>
        <p className="account-notice__hint">{t('auth.preferEmailLink')}</p>
        <ActionButton variant="secondary" disabled={busy} onClick={goToSignIn}>
          {t('common.usedEmailLink')}
        </ActionButton>
        <div className="account-notice__actions account-notice__actions--row">
          <ActionButton variant="ghost" disabled={busy || !pendingEmail} onClick={resend}>
            {t('common.resendVerification')}
          </ActionButton>
          <ActionButton variant="ghost" disabled={busy} onClick={backToSignUp}>
            {t('common.backToCreateAccount')}
          </ActionButton>
        </div>
      </div>
    );
  } else if (mode === 'signup') {
    body = (
      <form className="account-form" onSubmit={signUp} noValidate>
        {providerButtons(true)}
        <div className="account-form__row">
          <Field
            id="signup-display-name"
            label={t('label.displayName')}
            line={displayNameMessage}
            tone="error"
          >
            <TextInput
              id="signup-display-name"
              value={displayName}
              onChange={(e) => setDisplayName(e.target.value)}
              placeholder={t('placeholder.yourName')}
              maxLength={40}
              autoComplete="name"
              invalid={Boolean(displayNameMessage)}
              disabled={busy}
            />
          </Field>
          <Field id="signup-username" label={t('label.username')} line={line.text} tone={line.tone}>
            <TextInput
              id="signup-username"
              value={username}
              onChange={(e) => setUsername(e.target.value)}
              placeholder={t('placeholder.username')}
              maxLength={24}
              autoComplete="username"
              invalid={Boolean(usernameMessage) || check.status === 'taken'}
              disabled={busy}
            />
          </Field>
        </div>
        <Field id="signup-email" label={t('label.email')} line={emailMessage} tone="error">
          <TextInput
            id="signup-email"
            type="email"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
            placeholder={exampleEmail}
            autoComplete="email"
            invalid={Boolean(emailMessage)}
            disabled={busy}
          />
        </Field>
        <Field
          id="signup-password"
          label={t('label.password')}
          line={passwordMessage ?? t('auth.passwordHint')}
          tone={passwordMessage ? 'error' : 'hint'}
        >
          <PasswordInput
            id="signup-password"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            placeholder={t('placeholder.password')}
            autoComplete="new-password"
            shown={showPassword}
            onToggle={() => setShowPassword((s) => !s)}
            invalid={Boolean(passwordMessage)}
            disabled={busy}
          />
        </Field>
        <ActionButton type="submit" busy={busy} disabled={busy || !canCreate} className="account-submit">
          {t('common.createAccount')}
        </ActionButton>
      </form>
    );
  } else if (forgot) {
    body = (
      <form className="account-form" onSubmit={requestReset} noValidate>
        {backButton(() => setForgot(false))}
        <p className="account-form__text">{t('auth.forgotDesc')}</p>
        <Field id="reset-email" label={t('label.emailAddress')} line={resetEmailMessage} tone="error">
          <TextInput
            id="reset-email"
            type="email"
            value={resetEmail}
            onChange={(e) => setResetEmail(e.target.value)}
            placeholder={exampleEmail}
            autoComplete="email"
            invalid={Boolean(resetEmailMessage)}
            disabled={busy}
          />
        </Field>
        <ActionButton type="submit" busy={busy} disabled={busy || !trimText(resetEmail) || Boolean(resetEmailMessage)} className="account-submit">
          {t('common.sendResetEmail')}
        </ActionButton>
      </form>
    );
  } else if (resetLinkEmail) {
    body = (
      <div className="account-form">
        {backButton(() => setResetLinkEmail(''))}
        <div className="account-notice">
          <MailSentIcon />
          <p className="account-notice__text">{t('auth.resetLinkSent', { email: resetLinkEmail })}</p>
        </div>
      </div>
    );
  } else if (resetCode) {
    body = (
      <form className="account-form" onSubmit={confirmReset} noValidate>
        {backButton(() => {
          setResetCode(false);
          setForgot(true);
        })}
        <p className="account-form__text">{t('auth.forgotCodeDesc')}</p>
        <Field id="reset-code" label={t('label.verificationCode')}>
          <TextInput
            id="reset-code"
            value={resetVerification}
            onChange={(e) => setResetVerification(e.target.value)}
            placeholder={t('placeholder.digitCode')}
            maxLength={6}
            inputMode="numeric"
            autoComplete="one-time-code"
            disabled={busy}
          />
        </Field>
        <Field id="reset-password" label={t('label.newPassword')}>
          <PasswordInput
            id="reset-password"
            value={resetPassword}
            onChange={(e) => setResetPassword(e.target.value)}
            placeholder={t('placeholder.newPassword')}
            autoComplete="new-password"
            shown={showResetPassword}
            onToggle={() => setShowResetPassword((s) => !s)}
            disabled={busy}
          />
        </Field>
        <ActionButton
          type="submit"
          busy={busy}
          disabled={busy || resetVerification.length !== 6 || !resetPassword}
          className="account-submit"
        >
          {t('common.resetPassword')}
        </ActionButton>
      </form>
    );
  } else {
    body = (
      <form className="account-form" onSubmit={signIn} noValidate>
        {providerButtons(false)}
        <Field id="signin-identifier" label={t('label.emailOrUsername')} line={identifierMessage} tone="error">
          <TextInput
            id="signin-identifier"
            value={identifier}
            onChange={(e) => setIdentifier(e.target.value)}
            placeholder={t('placeholder.emailOrUsername', { email: exampleEmail })}
            autoComplete="username"
            invalid={Boolean(identifierMessage)}
            disabled={busy}
          />
        </Field>
        <Field id="signin-password" label={t('label.password')}>
          <PasswordInput
            id="signin-password"
            value={signInPassword}
            onChange={(e) => setSignInPassword(e.target.value)}
            placeholder={t('placeholder.yourPassword')}
            autoComplete="current-password"
            shown={showSignInPassword}
            onToggle={() => setShowSignInPassword((s) => !s)}
            disabled={busy}
          />
        </Field>
        <button type="button" className="account-link" onClick={() => setForgot(true)} disabled={busy}>
          {t('auth.forgotPassword')}
        </button>
        <ActionButton type="submit" busy={busy} disabled={busy || !canSignIn} className="account-submit">
          {t('common.signIn')}
        </ActionButton>
      </form>
    );
  }

  return (
    <div className="account-auth">
      <div className="account-hero">
        <span className="account-hero__icon">
          <Icon name="user" size={30} />
        </span>
        <h1 className="account-hero__title">{mode === 'signup' ? t('auth.createAccount') : t('auth.welcomeBack')}</h1>
        <p className="account-hero__subtitle">{mode === 'signup' ? t('auth.signupSubtitle') : t('auth.signinSubtitle')}</p>
      </div>
      <div className="account-card">
        <div className="account-tabs" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={mode === 'signup'}
            className={cx('account-tab', mode === 'signup' && 'account-tab--active')}
            onClick={() => chooseMode('signup')}
          >
            {t('auth.createAccountTab')}
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={mode === 'signin'}
            className={cx('account-tab', mode === 'signin' && 'account-tab--active')}
            onClick={() => chooseMode('signin')}
          >
            {t('auth.signInTab')}
          </button>
        </div>
        <div className="account-card__body">{body}</div>
      </div>
    </div>
  );
}
