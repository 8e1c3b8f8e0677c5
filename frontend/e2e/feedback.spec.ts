import type { Page } from '@playwright/test';

import { fakeRequests, hostedBackendEnv, scriptHostedFunction, startFakes, stopFakes, webApiEnv, HOSTED_PUBLISHABLE_KEY } from './fakes';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

const HISTORY_KEY = 'tessaline:install-history';

async function openAbout(page: Page) {
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('tab', { name: 'About' }).click();
  await expect(page.getByRole('tab', { name: 'About', selected: true })).toBeVisible();
}

const modal = (page: Page) => page.getByRole('dialog', { name: 'Share your feedback' });

test('the feedback modal sends through the hosted function, shows refusals and hides the row afterwards', async ({ page }, testInfo) => {
  test.setTimeout(90_000);
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await markChangelogSeen(served);
    // A reminder is due for feedback only: the first start lies long ago, the sign-in reminder was just shown.
    await invoke(served, 'settings_set', { key: 'engagementReminderFirstSeenAt', value: '2020-01-01T00:00:00.000Z' });
    await invoke(served, 'settings_set', { key: 'engagementReminderSignInLastShownAt', value: new Date().toISOString() });
    await page.goto(served.url);
    await expect(page.locator('.sidebar__nav')).toBeVisible();

    // The reminder's action navigates with openFeedbackModal, which opens the modal.
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await page.locator('.toast').getByRole('button', { name: 'Send Feedback' }).click();
    await expect(modal(page)).toBeVisible();
    await expect(page.locator('.feedback-modal')).toBeVisible();
    await modal(page).getByRole('button', { name: 'Cancel' }).click();
    await expect(modal(page)).toHaveCount(0);

    await openAbout(page);
    await page.getByRole('button', { name: 'Send Feedback' }).click();
    const submit = modal(page).getByRole('button', { name: 'Submit feedback' });
    await expect(submit).toBeDisabled();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('feedback-modal-empty.png') });

    await scriptHostedFunction(fakes.urls['hosted-backend'], { function: 'submit-feedback', times: 1, status: 200, body: { success: false, message: 'Feedback is paused for maintenance.' } });
    await modal(page).getByRole('radio', { name: '4 stars' }).click();
    await modal(page).getByLabel('Additional comments (optional)').fill('Love the pack previews');
    await expect(modal(page).getByText('22 / 1200')).toBeVisible();
    await submit.click();
    await expect(page.locator('.toast--error', { hasText: 'Feedback is paused for maintenance.' })).toBeVisible();
    await expect(modal(page)).toBeVisible();
    await expect(submit).toBeFocused();
    await expect(modal(page).getByLabel('Additional comments (optional)')).toHaveValue('Love the pack previews');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('feedback-modal-refused.png') });

    await submit.click();
    await expect(page.locator('.toast--success', { hasText: 'Thanks for your feedback! It helps improve Tessaline.' })).toBeVisible();
    await expect(modal(page)).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Send Feedback' })).toHaveCount(0);
    // The row that opened the form went with the sending: the focus stays in its section.
    await expect(page.locator(':focus')).toContainText('Join Discord');
    await page.screenshot({ path: testInfo.outputPath('feedback-sent.png') });

    const calls = (await fakeRequests(fakes.urls['hosted-backend'])).filter((r) => r.path === '/functions/v1/submit-feedback');
    expect(calls).toHaveLength(2);
    const body = JSON.parse(calls[1].body);
    expect(body).toMatchObject({ rating: 4, comment: 'Love the pack previews', language: 'en' });
    const headers = Object.fromEntries(Object.entries(calls[1].headers).map(([name, value]) => [name.toLowerCase(), value]));
    expect(headers['apikey']).toBe(HOSTED_PUBLISHABLE_KEY);
    expect(headers['user-agent']).toBeUndefined();
    const status = (await invoke(served, 'feedback_get_status')) as { canSubmit: boolean; remainingDays: number };
    expect(status).toMatchObject({ canSubmit: false, remainingDays: 5 });
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('an unreachable feedback endpoint gives the connection text', async ({ page }) => {
  const served = await startServe([], { MAIN_VITE_SUPABASE_URL: 'http://127.0.0.1:9', MAIN_VITE_SUPABASE_PUBLISHABLE_KEY: HOSTED_PUBLISHABLE_KEY });
  try {
    await markChangelogSeen(served);
    await page.goto(served.url);
    await openAbout(page);
    await page.getByRole('button', { name: 'Send Feedback' }).click();
    await modal(page).getByRole('radio', { name: '1 star' }).click();
    await modal(page).getByRole('button', { name: 'Submit feedback' }).click();
    await expect(page.locator('.toast--error', { hasText: 'Failed to fetch. Please check your internet connection and try again.' })).toBeVisible();
    await expect(modal(page)).toBeVisible();
  } finally {
    await stopServe(served);
  }
});

function failedEntry(n: number) {
  return {
    id: `failed-${n}`,
    timestamp: Date.parse('2026-12-01T10:00:00Z') + n * 60_000,
    file: {
      sourceFile: `/home/player/Downloads/broken-${n}.mcpack`,
      sourceName: `broken-${n}.mcpack`,
      detectedKind: 'resource_pack',
      status: 'failed',
      installedTargets: [],
      installedItems: [],
      issues: [{ severity: 'error', code: 'invalid-archive-content', message: 'The archive could not be read.' }],
      repairsApplied: [],
      problem: 'The archive could not be read.',
      details: [],
    },
  };
}

test('install-problem reports go to the own web API, a second at once meets the cooldown', async ({ page }, testInfo) => {
  const fakes = await startFakes(['web-api']);
  const served = await startServe([], webApiEnv(fakes));
  try {
    await markChangelogSeen(served);
    await page.goto(served.url);
    const history = { version: 1, logEntries: [failedEntry(2), failedEntry(1)], installedPackCount: 0, expandedKeys: [], reportState: {}, iconSaved: [] };
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [HISTORY_KEY, JSON.stringify(history)] as const);
    await page.reload();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Install' }).click();
    const reports = page.locator('.install-log__action--report');
    await expect(reports).toHaveCount(2);

    await reports.nth(0).click();
    await expect(page.locator('.toast--success', { hasText: 'Thanks! Your report was sent. It helps fix install problems.' })).toBeVisible();
    await reports.nth(1).click();
    await expect(page.locator('.toast--error', { hasText: "You're sending reports too quickly. Please wait a moment and try again." })).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-report.png') });

    const sent = (await fakeRequests(fakes.urls['web-api'])).filter((r) => r.path === '/install-report');
    expect(sent).toHaveLength(1);
    expect(sent[0].body).not.toContain('/home/player');
    const body = JSON.parse(sent[0].body);
    expect(body).toMatchObject({ sourceAvailable: false, sourceExt: '.mcpack', status: 'failed', detectedKind: 'resource_pack' });
    expect(['broken-1.mcpack', 'broken-2.mcpack']).toContain(body.sourceName);
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('in German the back end\'s thank-you and its refusal read in German', async ({ page }, testInfo) => {
  test.setTimeout(90_000);
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await markChangelogSeen(served);
    await invoke(served, 'settings_set', { key: 'language', value: 'de' });
    await page.goto(served.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Einstellungen' }).click();
    await page.getByRole('tab', { name: 'Über' }).click();
    await page.getByRole('button', { name: 'Feedback senden' }).click();
    const dialog = page.getByRole('dialog', { name: 'Teile dein Feedback' });
    await dialog.getByRole('radio', { name: '4 Sterne' }).click();
    // A failure without a reason of its own gets the back end's fixed sentence.
    await scriptHostedFunction(fakes.urls['hosted-backend'], { function: 'submit-feedback', times: 1, status: 500, body: {} });
    await dialog.getByRole('button', { name: 'Feedback absenden' }).click();
    await expect(page.locator('.toast--error', { hasText: 'Das Feedback konnte gerade nicht gesendet werden. Bitte versuche es später erneut.' })).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('feedback-refused-de.png') });

    await dialog.getByRole('button', { name: 'Feedback absenden' }).click();
    await expect(page.locator('.toast--success', { hasText: 'Danke für dein Feedback! Es hilft, Tessaline zu verbessern.' })).toBeVisible();
    await expect(page.locator('.toast', { hasText: /Thanks for your feedback|Could not submit/ })).toHaveCount(0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('feedback-sent-de.png') });
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
