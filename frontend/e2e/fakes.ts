// Starts the back end's loopback fakes of hosted services (the `fake_services` program built with
// the tests) for one browser test, and drives them through their control paths.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { BINARY } from './serve';

export const FAKE_SERVICES = process.env.TESSALINE_FAKE_SERVICES ?? path.resolve(path.dirname(BINARY), 'backend/tests/fakes/fake_services');

export interface RunningFakes {
  // Base address of each fake by service name.
  urls: Record<string, string>;
  // The endpoints file to hand to the program as TESSALINE_ENDPOINTS.
  endpointsFile: string;
  process: ChildProcess;
  folder: string;
}

// `reservePorts`: loopback ports the fakes keep reserved while they run, for a listener of the
// program's on a fixed port; no outgoing connection can take them meanwhile.
export async function startFakes(services: string[], options: { reservePorts?: number[] } = {}): Promise<RunningFakes> {
  const folder = mkdtempSync(path.join(tmpdir(), 'tessaline-fakes-'));
  const endpointsFile = path.join(folder, 'endpoints.json');
  const reserve = (options.reservePorts ?? []).flatMap((port) => ['--reserve-port', String(port)]);
  const child = spawn(FAKE_SERVICES, ['--endpoints', endpointsFile, ...reserve, ...services], { stdio: ['pipe', 'pipe', 'pipe'] });
  let errText = '';
  child.stderr!.on('data', (chunk) => (errText += chunk.toString()));
  const started = new Promise<Record<string, string>>((resolve, reject) => {
    let outText = '';
    const timer = setTimeout(() => reject(new Error(`fake_services did not start; stderr: ${errText}`)), 45_000);
    child.stdout!.on('data', (chunk) => {
      outText += chunk.toString();
      if (!/^ready$/m.test(outText)) return;
      clearTimeout(timer);
      const found: Record<string, string> = {};
      for (const line of outText.split('\n')) {
        const match = /^(\S+) (http:\/\/127\.0\.0\.1:\d+)$/.exec(line.trim());
        if (match) found[match[1]] = match[2];
      }
      resolve(found);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`fake_services exited with ${code}; stderr: ${errText}`));
    });
  });
  try {
    return { urls: await started, endpointsFile, process: child, folder };
  } catch (error) {
    // Nothing of a start that failed outlives it: neither fakes that never said ready nor their folder.
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
}

export async function stopFakes(fakes: RunningFakes): Promise<void> {
  if (fakes.process.exitCode === null) {
    const exited = new Promise((resolve) => fakes.process.once('exit', resolve));
    fakes.process.stdin!.end();
    await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
    if (fakes.process.exitCode === null) fakes.process.kill('SIGKILL');
  }
  rmSync(fakes.folder, { recursive: true, force: true });
}

export interface ScriptedReply {
  method: string;
  path: string;
  status?: number;
  body?: unknown;
  contentType?: string;
  headers?: Record<string, string>;
  delayMs?: number;
  stall?: boolean;
  // Answered only once releaseHeld is called.
  hold?: boolean;
}

// The reply a fake gives from now on to every request of that method and path.
export async function scriptFake(baseUrl: string, reply: ScriptedReply): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/reply`, { method: 'POST', body: JSON.stringify(reply) });
  if (!response.ok) throw new Error(await response.text());
}

// Lets every held reply of that fake go.
export async function releaseHeld(baseUrl: string): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/release-held`, { method: 'POST' });
  if (!response.ok) throw new Error(await response.text());
}

export interface FakeRequest {
  method: string;
  // The request target exactly as sent (path and query, still encoded).
  target: string;
  path: string;
  query: string;
  headers: Record<string, string>;
  body: string;
}

// The requests a fake received so far.
export async function fakeRequests(baseUrl: string): Promise<FakeRequest[]> {
  return (await fetch(`${baseUrl}/__fake/requests`)).json() as Promise<FakeRequest[]>;
}

// A fault of a storage provider fake (Google Drive, OneDrive, Dropbox): from the `nth` request to
// method and path (a final "*" matches any rest) on, for `times` requests (0: all later ones).
export interface ProviderFault {
  method?: string;
  path: string;
  nth?: number;
  times?: number;
  status?: number;
  body?: unknown;
  contentType?: string;
  headers?: Record<string, string>;
  delayMs?: number;
  stall?: boolean;
  drop?: 'before_store' | 'after_store';
  keepFewer?: number;
  expireSession?: boolean;
}

export async function injectProviderFault(baseUrl: string, fault: ProviderFault): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/fault`, { method: 'POST', body: JSON.stringify(fault) });
  if (!response.ok) throw new Error(await response.text());
}

// The hosted back end's fake has no endpoint-table entry: the program finds it through the hosted
// URL and publishable key of its configuration, which these variables give `tessaline --serve`.
export const HOSTED_PUBLISHABLE_KEY = 'test-publishable-key';

export function hostedBackendEnv(fakes: RunningFakes): Record<string, string> {
  return { MAIN_VITE_SUPABASE_URL: fakes.urls['hosted-backend'], MAIN_VITE_SUPABASE_PUBLISHABLE_KEY: HOSTED_PUBLISHABLE_KEY };
}

// The own web API's fake stands behind MAIN_VITE_API_URL; with an identity key beside it the
// program sends its reports and sync there instead of to the hosted back end.
export function webApiEnv(fakes: RunningFakes): Record<string, string> {
  return { MAIN_VITE_API_URL: fakes.urls['web-api'], MAIN_VITE_FIREBASE_API_KEY: 'test-identity-key' };
}

// A reply of one hosted function in place of its own answer, for calls whose body's "action" is
// `action` (omitted: any action): the next `times` such calls, or every later one when omitted.
export interface HostedFunctionReply {
  function: string;
  action?: string;
  times?: number;
  status?: number;
  body?: unknown;
  contentType?: string;
  delayMs?: number;
  stall?: boolean;
  drop?: boolean;
  // The calls wait until releaseHostedFunctions, then get the answer they would have had without
  // the hold: a later script's, else the function's own.
  hold?: boolean;
}

export async function scriptHostedFunction(baseUrl: string, reply: HostedFunctionReply): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/function-reply`, { method: 'POST', body: JSON.stringify(reply) });
  if (!response.ok) throw new Error(await response.text());
}

// A reply for any route of the hosted back end in place of its own answer: `target` with a "?"
// matches the raw request target's beginning, without one the decoded path exactly.
export interface HostedRouteReply {
  method: string;
  target: string;
  times?: number;
  status?: number;
  body?: unknown;
  contentType?: string;
  delayMs?: number;
  stall?: boolean;
  drop?: boolean;
}

export async function scriptHostedRoute(baseUrl: string, reply: HostedRouteReply): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/route-reply`, { method: 'POST', body: JSON.stringify(reply) });
  if (!response.ok) throw new Error(await response.text());
}

// An account of the hosted back end's fake, and its profile row (snake_case members).
export interface HostedUser {
  email: string;
  password?: string;
  id?: string;
  confirmed?: boolean;
  user_metadata?: Record<string, unknown>;
}

export async function addHostedUser(baseUrl: string, user: HostedUser, profile?: Record<string, unknown>): Promise<string> {
  const response = await fetch(`${baseUrl}/__fake/add-user`, { method: 'POST', body: JSON.stringify(user) });
  if (!response.ok) throw new Error(await response.text());
  const { id } = (await response.json()) as { id: string };
  if (profile) {
    const stored = await fetch(`${baseUrl}/__fake/profile`, { method: 'POST', body: JSON.stringify({ ...profile, id }) });
    if (!stored.ok) throw new Error(await stored.text());
  }
  return id;
}

// The newest six-digit code the hosted back end's fake "mailed" to the address (sign-up, resend,
// recovery, re-authentication); each code is taken once.
export async function hostedEmailedCode(baseUrl: string, email: string): Promise<string> {
  const response = await fetch(`${baseUrl}/__fake/emailed-code?email=${encodeURIComponent(email)}`);
  if (!response.ok) throw new Error(`no code mailed to ${email}: ${await response.text()}`);
  return ((await response.json()) as { code: string }).code;
}

// The identity service's fake and the web API's fake as one service ("toolkit-account"): the
// program signs in through the identity toolkit, and Google's and Microsoft's sign-in pages are
// the identity fake's (the five endpoint entries of the endpoints file).
export const TOOLKIT_ACCOUNT_KEY = 'test-toolkit-key';

export function toolkitAccountEnv(fakes: RunningFakes): Record<string, string> {
  return {
    MAIN_VITE_API_URL: fakes.urls['toolkit-account'],
    MAIN_VITE_FIREBASE_API_KEY: TOOLKIT_ACCOUNT_KEY,
    MAIN_VITE_GOOGLE_SIGNIN_CLIENT_ID: 'google-client',
    MAIN_VITE_GOOGLE_SIGNIN_CLIENT_SECRET: 'google-secret',
    MAIN_VITE_MICROSOFT_CLIENT_ID: 'microsoft-client',
    TESSALINE_ENDPOINTS: fakes.endpointsFile,
  };
}

// Marks the toolkit fake's account of that address as having confirmed it.
export async function verifyToolkitEmail(baseUrl: string, email: string): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/verify-email?email=${encodeURIComponent(email)}`, { method: 'POST' });
  if (!response.ok) throw new Error(await response.text());
}

// A session of the user on the hosted back end's fake, signed in with the password.
async function hostedSession(fakes: RunningFakes, user: HostedUser): Promise<{ access_token: string; user: { id: string } }> {
  const signedIn = await fetch(`${fakes.urls['hosted-backend']}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: HOSTED_PUBLISHABLE_KEY, 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: user.email, password: user.password }),
  });
  if (!signedIn.ok) throw new Error(await signedIn.text());
  return (await signedIn.json()) as { access_token: string; user: { id: string } };
}

// The account's synced backup settings, stored on the hosted service's table as another device would.
export async function putSyncedBackupSettings(fakes: RunningFakes, user: HostedUser, row: Record<string, unknown>): Promise<void> {
  const hosted = fakes.urls['hosted-backend'];
  const session = await hostedSession(fakes, user);
  const stored = await fetch(`${hosted}/rest/v1/synced_byos_settings?on_conflict=user_id`, {
    method: 'POST',
    headers: {
      apikey: HOSTED_PUBLISHABLE_KEY,
      Authorization: `Bearer ${session.access_token}`,
      'Content-Type': 'application/json',
      Prefer: 'resolution=merge-duplicates',
    },
    body: JSON.stringify({ user_id: session.user.id, ...row }),
  });
  if (!stored.ok) throw new Error(await stored.text());
}

// The account has no storage connection on the hosted connection service, as if it never had one.
export async function clearHostedConnection(fakes: RunningFakes, user: HostedUser): Promise<void> {
  const hosted = fakes.urls['hosted-backend'];
  const response = await fetch(`${hosted}/__fake/clear-connection`, { method: 'POST', body: JSON.stringify({ account: (await hostedSession(fakes, user)).user.id }) });
  if (!response.ok) throw new Error(await response.text());
}

// Drops every scripted reply of the hosted back end's fake: its own answers again from now on.
export async function clearHostedScripts(baseUrl: string): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/clear-scripts`, { method: 'POST' });
  if (!response.ok) throw new Error(await response.text());
}

// Lets every hosted function call held by a `hold` script go on to its own answer.
export async function releaseHostedFunctions(baseUrl: string): Promise<void> {
  const response = await fetch(`${baseUrl}/__fake/release-functions`, { method: 'POST' });
  if (!response.ok) throw new Error(await response.text());
}

// How many hosted function calls wait in a hold now.
export async function heldHostedFunctions(baseUrl: string): Promise<number> {
  const response = await fetch(`${baseUrl}/__fake/held-functions`);
  if (!response.ok) throw new Error(await response.text());
  return ((await response.json()) as { held: number }).held;
}
