import { defineConfig } from '@playwright/test';

export default defineConfig({
  testDir: './e2e',
  outputDir: './test-results',
  // A guard against a test that hangs: on two busy cores a checked build starts and draws slowly.
  timeout: 120_000,
  // Pages that load three.js or draw with software WebGL can take longer than the default 5 s on a busy runner.
  expect: { timeout: 15_000 },
  fullyParallel: false,
  workers: 2,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    viewport: { width: 1440, height: 900 },
    launchOptions: {
      // Debian's headless build of Chromium: the same engine and page rendering without the full
      // browser around it; the suites take a sixth less processor time in it.
      // CHROMIUM_PATH=/usr/bin/chromium runs them in the full browser.
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium-headless-shell',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});
