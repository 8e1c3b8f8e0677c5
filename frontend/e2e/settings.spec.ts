import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { test, expect, startServe, stopServe } from './serve';

// The part of window.api these tests use.
interface SettingsApi {
  getSettings(): Promise<Record<string, unknown>>;
  setSetting(key: string, value: unknown): Promise<boolean>;
  onThemeChanged(callback: (theme: unknown) => void): () => void;
}

// Opens the page and waits until its event subscriptions are in place.
async function openReady(page: Page, url: string): Promise<void> {
  const ready = page.waitForRequest((request) => request.url().endsWith('/ipc/frontend_ready'));
  await page.goto(url);
  await ready;
  await expect(page.getByTestId('app-shell')).toBeVisible();
}

test('a theme change reaches the page as an event', async ({ page, served }) => {
  await openReady(page, served.url);
  const outcome = await page.evaluate(async () => {
    const api = (window as unknown as { api: SettingsApi }).api;
    const event = new Promise<unknown>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no theme:changed event')), 10_000);
      const stop = api.onThemeChanged((theme) => {
        clearTimeout(timer);
        stop();
        resolve(theme);
      });
    });
    const saved = await api.setSetting('theme', 'light');
    return { saved, theme: await event };
  });
  expect(outcome).toEqual({ saved: true, theme: 'light' });
  const settings = await page.evaluate(() => (window as unknown as { api: SettingsApi }).api.getSettings());
  expect(settings.theme).toBe('light');
});

test('changed settings survive a restart of the program', async ({ page }) => {
  const first = await startServe();
  const home = first.home;
  try {
    await openReady(page, first.url);
    const replies = await page.evaluate(async () => {
      const api = (window as unknown as { api: SettingsApi }).api;
      return [
        await api.setSetting('uiScale', 110),
        await api.setSetting('language', 'fr'),
        await api.setSetting('lastSeenChangelogVersion', '2.2.1'),
        await api.setSetting('uiScale', 95),
      ];
    });
    expect(replies).toEqual([true, true, true, false]);
  } finally {
    await stopServe(first, { keepFolders: true });
  }
  const stored = JSON.parse(readFileSync(path.join(home, 'appdata', 'com.tessaline.app', 'config.json'), 'utf8'));
  expect(stored.uiScale).toBe(110);

  const second = await startServe([], {}, { home });
  try {
    await openReady(page, second.url);
    const settings = await page.evaluate(() => (window as unknown as { api: SettingsApi }).api.getSettings());
    expect(settings).toMatchObject({
      uiScale: 110,
      language: 'fr',
      lastSeenChangelogVersion: '2.2.1',
      byosScheduleMode: 'weekly',
    });
  } finally {
    await stopServe(second);
  }
});
