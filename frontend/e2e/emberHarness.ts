// Serves the Ember harness page with Vite on 127.0.0.1, bundling the companion's sources for the test.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import { createServer, type ViteDevServer } from 'vite';

import type { Harness } from './ember/harness';

const FRONTEND = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export interface HarnessServer {
  url: string;
  close: () => Promise<void>;
}

export async function startHarnessServer(): Promise<HarnessServer> {
  const server: ViteDevServer = await createServer({
    configFile: false,
    root: FRONTEND,
    logLevel: 'error',
    clearScreen: false,
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('harness server has no port');
  return { url: `http://127.0.0.1:${address.port}/e2e/ember/harness.html`, close: () => server.close() };
}

export async function openHarness(page: Page, server: HarnessServer): Promise<void> {
  await page.goto(server.url);
  await page.waitForFunction(() => 'harness' in window);
}

// The harness object inside the page, for use in page.evaluate callbacks.
export type { Harness };
