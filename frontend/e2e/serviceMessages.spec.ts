// A sign-in that meets a failing account service tells the user what went wrong in the interface's
// language, never with the error page or the transport's own words.
import { hostedBackendEnv, scriptHostedRoute, startFakes, stopFakes } from './fakes';
import { fillGermanSignIn } from './germanSignIn';
import { expect, startServe, stopServe, test } from './serve';

test('a sign-in against a failing account service shows the German sentence', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['hosted-backend']);
  const hosted = fakes.urls['hosted-backend'];
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    const submit = await fillGermanSignIn(page, served, hosted);
    const toasts = page.locator('.toast__message');

    const cases = [
      {
        reply: { status: 502, body: '<html><body><h1>Bad gateway</h1></body></html>', contentType: 'text/html' },
        shown: 'Der Kontodienst hat mit einem Fehler geantwortet (HTTP 502). Versuche es später erneut.',
      },
      {
        reply: { drop: true },
        shown: 'Tessaline konnte den Kontodienst nicht erreichen. Prüfe deine Verbindung und versuche es erneut.',
      },
    ];
    for (const [index, { reply, shown }] of cases.entries()) {
      await scriptHostedRoute(hosted, { method: 'POST', target: '/auth/v1/token?grant_type=password', times: 1, ...reply });
      await submit.click();
      await expect(toasts.filter({ hasText: shown })).toBeVisible();
      await expect(toasts.filter({ hasText: /Bad gateway|<html|HTTP 502\)\. Try|could not reach|Failed to connect/ })).toHaveCount(0);
      await page.screenshot({ path: testInfo.outputPath(`service-message-de-${index}.png`) });
      await page.locator('.toast__close').first().click();
      await expect(toasts).toHaveCount(0);
    }
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
