import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Unmount what a test rendered, so dialogs and portals do not leak into the next one.
afterEach(() => cleanup());
