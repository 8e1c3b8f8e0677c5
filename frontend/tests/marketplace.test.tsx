// The Marketplace page: the kind of a project, which addresses it lets out, and which replies and
// events change what it shows.
import { act, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { beforeEach, describe, expect, it } from 'vitest';

import { i18n } from '../src/i18n';
import MarketplacePage from '../src/pages/Marketplace/Marketplace';
import { buttonLinkOpens, descriptionLinkOpens, projectNature, type Nature } from '../src/pages/Marketplace/model';
import { addToast } from '../src/stores/toasts';
import { fakeBackend } from './backend';

beforeEach(() => i18n.changeLanguage('en'));

describe('projectNature', () => {
  const cases: Array<[string, { classId?: number | null; className?: string | null; categories?: string[] }, Nature]> = [
    ['class 6929', { classId: 6929, className: 'Worlds' }, 'texture'],
    ['class 6913', { classId: 6913, categories: ['Skins'] }, 'world'],
    ['Texture Packs in any case', { className: 'TEXTURE PACKS' }, 'texture'],
    ['Maps', { className: 'Maps' }, 'world'],
    ['Skins before scripting categories', { className: 'skins', categories: ['scripting'] }, 'skin'],
    ['Scripting', { className: 'Scripting' }, 'script'],
    ['a shader category', { className: 'Addons', categories: ['Fancy Shaders'] }, 'texture'],
    ['texture words win over world words', { categories: ['Adventure Map', 'Resource Pack'] }, 'texture'],
    ['a map category', { categories: ['Adventure Map'] }, 'world'],
    ['world words win over script words', { categories: ['Script', 'World'] }, 'world'],
    ['script words win over skin words', { categories: ['Skin Pack', 'Scripts'] }, 'script'],
    ['a skin category', { categories: ['Skin Packs'] }, 'skin'],
    ['nothing known', { className: 'Addons', categories: ['Mobs'] }, 'addon'],
    ['no fields', {}, 'addon'],
  ];
  it.each(cases)('%s', (_name, project, nature) => {
    expect(projectNature(project)).toBe(nature);
  });
});

describe('addresses', () => {
  it.each([
    ['https://example.org/a', true, true],
    ['HTTP://example.org', true, true],
    ['mailto:me@example.org', true, false],
    ['javascript:alert(1)', false, false],
    ['file:///etc/passwd', false, false],
    ['/relative', false, false],
  ])('%s', (href, fromDescription, fromButton) => {
    expect(descriptionLinkOpens(href)).toBe(fromDescription);
    expect(buttonLinkOpens(href)).toBe(fromButton);
  });
});

describe('page replies and events', () => {
  const card = (id: string, name: string) => ({ id, name, creatorName: 'Maker', description: '', downloadsCount: 1 });
  const page = (page: number, names: string[]) => ({
    projects: names.map((name, i) => card(`${page}-${i}`, name)),
    total: 30,
    page,
    pageSize: 12,
  });

  it('follows an event only for the page it shows', async () => {
    const backend = fakeBackend({
      marketplace_get_projects: page(1, ['Castle']),
      marketplace_get_project_media: [],
    });
    render(
      <MemoryRouter>
        <MarketplacePage addToast={addToast} />
      </MemoryRouter>,
    );
    expect(await screen.findByText('Castle')).toBeInTheDocument();
    act(() => backend.emit('marketplace:projects-updated', page(2, ['Bridge'])));
    expect(screen.queryByText('Bridge')).toBeNull();
    expect(screen.getByText('Castle')).toBeInTheDocument();
    act(() => backend.emit('marketplace:projects-updated', page(1, ['Tower'])));
    expect(await screen.findByText('Tower')).toBeInTheDocument();
  });

  it('says that a marketplace it could not reach could not be reached, and tries again on request', async () => {
    let reply: unknown = { projects: [], total: 0, page: 1, pageSize: 12, unreachable: true };
    const backend = fakeBackend({ marketplace_get_projects: () => reply, marketplace_get_project_media: [] });
    render(
      <MemoryRouter>
        <MarketplacePage addToast={addToast} />
      </MemoryRouter>,
    );
    const failed = await screen.findByRole('alert');
    expect(failed).toHaveTextContent('Failed to connect to the online marketplace.');
    expect(screen.queryByText('No projects found')).toBeNull();
    reply = page(1, ['Castle']);
    act(() => screen.getByRole('button', { name: 'Try again' }).click());
    expect(await screen.findByText('Castle')).toBeInTheDocument();
    expect(backend.commands().filter((c) => c === 'marketplace_get_projects')).toHaveLength(2);
  });

  it('keeps "no projects" for an answer that has none', async () => {
    fakeBackend({ marketplace_get_projects: { projects: [], total: 0, page: 1, pageSize: 12 }, marketplace_get_project_media: [] });
    render(
      <MemoryRouter>
        <MarketplacePage addToast={addToast} />
      </MemoryRouter>,
    );
    expect(await screen.findByText('No projects found')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('drops the reply of a request that a newer one replaced', async () => {
    let answer: (value: unknown) => void = () => undefined;
    const backend = fakeBackend({
      marketplace_get_projects: (args: Record<string, unknown>) => {
        const input = args.input as { category: string };
        if (input.category === 'all') return new Promise((resolve) => (answer = resolve));
        return page(1, ['Addon project']);
      },
      marketplace_get_project_media: [],
    });
    render(
      <MemoryRouter>
        <MarketplacePage addToast={addToast} />
      </MemoryRouter>,
    );
    await waitFor(() => expect(backend.commands()).toContain('marketplace_get_projects'));
    act(() => screen.getByRole('button', { name: 'Addon' }).click());
    expect(await screen.findByText('Addon project')).toBeInTheDocument();
    await act(async () => answer(page(1, ['Late'])));
    expect(screen.queryByText('Late')).toBeNull();
    const seeds = backend.calls
      .filter((c) => c.command === 'marketplace_get_projects')
      .map((c) => (c.args.input as Record<string, unknown>).seed);
    expect(seeds.every((seed) => seed === undefined)).toBe(true);
  });
});
