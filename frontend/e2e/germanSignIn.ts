// The Account page's sign-in form in German, filled in for a user of the hosted back end's fake.
import type { Locator, Page } from '@playwright/test';

import { addHostedUser } from './fakes';
import { invoke, markChangelogSeen, type ServedApp } from './serve';

export async function fillGermanSignIn(page: Page, served: ServedApp, hosted: string): Promise<Locator> {
  await addHostedUser(hosted, { email: 'frost@example.test', password: 'snowfall42' }, { username: 'frost', display_name: 'Frost' });
  await markChangelogSeen(served);
  await invoke(served, 'settings_set', { key: 'language', value: 'de' });
  await page.goto(served.url);
  await page.locator('.sidebar__profile-tab').click();
  await page.getByRole('tab', { name: 'Anmelden' }).click();
  await page.locator('#signin-identifier').fill('frost@example.test');
  await page.locator('#signin-password').fill('snowfall42');
  return page.locator('.account-form button[type="submit"]');
}
