// The Skins editor's start screen: its recent list in the user's language.
import { render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { applyLanguagePreference, i18n, resetLoadedLanguages } from '../src/i18n';
import { StartScreen } from '../src/pages/Skins/StartScreen';
import type { SkinLibraryEntry } from '../src/pages/Skins/types';
import { fakeBackend } from './backend';

afterEach(async () => {
  await i18n.changeLanguage('en');
  resetLoadedLanguages();
});

const entry = (id: string, modelType: string): SkinLibraryEntry => ({ id, name: id, path: `/p/${id}.png`, source: 'pack', modelType, size: 1, lastModified: new Date(0) });

describe('the recent skins', () => {
  it.each([
    ['en', 'Classic', 'Slim'],
    ['de', 'Klassisch', 'Schmal'],
    ['ja', 'クラシック', 'スリム'],
    ['ar', 'كلاسيكي', 'نحيف'],
  ])('in %s name their arm model in that language', async (language, classic, slim) => {
    fakeBackend({ settings_set: true });
    await applyLanguagePreference(language);
    const openedAt = new Date().toISOString();
    render(
      <StartScreen
        recent={[
          { recent: { id: 'steve', name: 'steve', path: '/p/steve.png', modelType: 'classic', openedAt }, entry: entry('steve', 'classic') },
          { recent: { id: 'alex', name: 'alex', path: '/p/alex.png', modelType: 'slim', openedAt }, entry: entry('alex', 'slim') },
        ]}
        importing={false}
        onNew={vi.fn()}
        onOpenLibrary={vi.fn()}
        onImport={vi.fn()}
        onOpenRecent={vi.fn()}
      />,
    );
    const badge = (name: string) => within(screen.getByRole('button', { name: new RegExp(`^${name}`) })).getByText((_, el) => el?.classList.contains('skin-badge') ?? false);
    expect(badge('steve')).toHaveTextContent(classic);
    expect(badge('alex')).toHaveTextContent(slim);
  });
});
