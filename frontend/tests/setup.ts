import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// Pages are separate modules imported on first display; on a busy machine that takes longer
// than the library's default one second.
configure({ asyncUtilTimeout: 10_000 });

// Unmount what a test rendered, so dialogs and portals do not leak into the next one.
afterEach(() => cleanup());
