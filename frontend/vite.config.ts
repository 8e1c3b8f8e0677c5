import { availableParallelism } from 'node:os';

import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    chunkSizeWarningLimit: 2048,
  },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.{ts,tsx}'],
    setupFiles: ['tests/setup.ts'],
    // Shell and page tests render the whole frame; on two busy cores they need more than 5 s.
    testTimeout: 30_000,
    // By default a run leaves one core to the main process, which does little once the files are
    // transformed: on two cores that halves the speed of the suite.
    maxWorkers: availableParallelism(),
  },
});
