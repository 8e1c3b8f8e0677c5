// Benchmarks that run in Chromium: not part of the test run (`npm run bench`).
import { defineConfig } from '@playwright/test';

import base from '../playwright.config';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '**/*.bench.ts',
  timeout: 300_000,
  workers: 1,
  outputDir: '../test-results',
});
