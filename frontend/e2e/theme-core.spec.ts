// The bedrock theme's contract as the browser computes it: tokens per colour mode and accent, the
// stylesheet swap through the serve host, the interaction layer's theme gate, the title bar's
// updater states, the narrow rail, reduced motion and the shared controls.
import { test, expect } from './serve';
import { cancelAnimations, expectStyles, forceState, mount, nextToastBar, resolve, setMode, stillTransitions, useTheme } from './themeHarness';

const ACCENT_TOKENS = [
  '--accent', '--accent-hover', '--accent-muted', '--accent-subtle', '--accent-glow', '--border-active',
  '--on-accent', '--accent-fill', '--accent-fill-hover', '--accent-fill-muted', '--on-accent-muted',
] as const;
type Row = Record<(typeof ACCENT_TOKENS)[number], string>;

const dark = (accent: string, hover: string, muted: string, subtle: string, glow: string, border: string, on: string): Row => ({
  '--accent': accent, '--accent-hover': hover, '--accent-muted': muted, '--accent-subtle': subtle, '--accent-glow': glow,
  '--border-active': border, '--on-accent': on, '--accent-fill': accent, '--accent-fill-hover': hover, '--accent-fill-muted': muted,
  '--on-accent-muted': on,
});
const light = (accent: string, hover: string, muted: string, subtle: string, glow: string, border: string, fill: string, fillHover: string, fillMuted: string, on: string): Row => ({
  '--accent': accent, '--accent-hover': hover, '--accent-muted': muted, '--accent-subtle': subtle, '--accent-glow': glow,
  '--border-active': border, '--accent-fill': fill, '--accent-fill-hover': fillHover, '--accent-fill-muted': fillMuted,
  '--on-accent': on, '--on-accent-muted': '#ffffff',
});

const DARK: Record<string, Row> = {
  green: dark('#62c237', '#7adc4e', '#3f8a28', 'rgba(98, 194, 55, .12)', 'rgba(98, 194, 55, .22)', 'rgba(98, 194, 55, .3)', '#10160b'),
  brown: dark('#b07a45', '#c9935a', '#7a5228', 'rgba(176, 122, 69, .14)', 'rgba(176, 122, 69, .25)', 'rgba(176, 122, 69, .35)', '#1a1208'),
  blue: dark('#5aa9e6', '#7cc0f2', '#35709e', 'rgba(90, 169, 230, .12)', 'rgba(90, 169, 230, .25)', 'rgba(90, 169, 230, .35)', '#0a141c'),
  red: dark('#e04848', '#f06666', '#99302e', 'rgba(224, 72, 72, .12)', 'rgba(224, 72, 72, .25)', 'rgba(224, 72, 72, .35)', '#ffffff'),
  violet: dark('#7c2bce', '#9a55e8', '#4e1e85', 'rgba(124, 43, 206, .14)', 'rgba(124, 43, 206, .3)', 'rgba(124, 43, 206, .4)', '#ffffff'),
};
const LIGHT: Record<string, Row> = {
  green: light('#2f8f1c', '#257315', '#3b9c28', 'rgba(47, 143, 28, .11)', 'rgba(47, 143, 28, .22)', 'rgba(47, 143, 28, .4)', '#62c237', '#72cf46', '#3f8a28', '#0f170a'),
  brown: light('#8f5c28', '#754a1e', '#7a5228', 'rgba(176, 122, 69, .12)', 'rgba(176, 122, 69, .25)', 'rgba(143, 92, 40, .4)', '#b07a45', '#c9935a', '#7a5228', '#1a1208'),
  blue: light('#2272b8', '#1b5c96', '#35709e', 'rgba(90, 169, 230, .12)', 'rgba(90, 169, 230, .25)', 'rgba(34, 114, 184, .4)', '#5aa9e6', '#7cc0f2', '#35709e', '#0a141c'),
  red: light('#c43131', '#a12626', '#99302e', 'rgba(224, 72, 72, .11)', 'rgba(224, 72, 72, .25)', 'rgba(196, 49, 49, .4)', '#e04848', '#f06666', '#99302e', '#101010'),
  violet: light('#7427c4', '#5e1ea3', '#4e1e85', 'rgba(124, 43, 206, .11)', 'rgba(124, 43, 206, .3)', 'rgba(116, 39, 196, .4)', '#7c2bce', '#9552e0', '#4e1e85', '#ffffff'),
};

test.beforeEach(async ({ page, served }) => {
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
});

test('accent tokens follow the colour mode and accent in every combination', async ({ page }) => {
  const problems: string[] = [];
  const greenAccent: Record<string, string> = {};
  for (const mode of [null, 'dark', 'light'] as const) {
    for (const accent of [null, 'green', 'brown', 'blue', 'red', 'violet'] as const) {
      await setMode(page, mode);
      await page.evaluate((a) => {
        if (a) document.documentElement.setAttribute('data-ui-accent', a);
        else document.documentElement.removeAttribute('data-ui-accent');
      }, accent);
      const table = (mode === 'light' ? LIGHT : DARK)[accent ?? 'green'];
      const got = await page.evaluate((names) => {
        const probe = document.createElement('x-probe');
        document.body.append(probe);
        const values = names.map((name) => {
          probe.style.color = `var(${name})`;
          return getComputedStyle(probe).color;
        });
        probe.remove();
        return { values, scheme: getComputedStyle(document.documentElement).colorScheme };
      }, [...ACCENT_TOKENS]);
      for (const [index, name] of ACCENT_TOKENS.entries()) {
        const want = await resolve(page, 'color', table[name]);
        if (got.values[index] !== want) problems.push(`${mode ?? 'no mode'} × ${accent ?? 'no accent'} ${name}: got ${got.values[index]}, want ${want}`);
      }
      const scheme = mode === 'light' ? 'light' : 'dark';
      if (got.scheme !== scheme) problems.push(`${mode ?? 'no mode'} × ${accent ?? 'no accent'} color-scheme: got ${got.scheme}`);
      const key = mode === 'light' ? 'light' : 'dark';
      if (accent === null) greenAccent[key] = got.values[0];
      else if (accent !== 'green' && got.values[0] === greenAccent[key]) problems.push(`${key} ${accent} draws the green accent`);
    }
  }
  expect(problems).toEqual([]);
});

test('a theme swap keeps one link, silences transitions for two frames and survives a missing sheet', async ({ page }) => {
  // Counts animation frames and records each change of the two root attributes with its frame.
  await page.evaluate(() => {
    const log: Array<[string, string | null, number]> = [];
    const w = window as unknown as { __frame: number; __log: typeof log };
    w.__frame = 0;
    w.__log = log;
    const tick = () => {
      w.__frame += 1;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    new MutationObserver((records) => {
      for (const record of records) log.push([record.attributeName!, document.documentElement.getAttribute(record.attributeName!), w.__frame]);
    }).observe(document.documentElement, { attributeFilter: ['data-ui-theme', 'data-theme-switching'] });
  });
  await mount(page, '<button class="btn" id="harness-btn">Button</button>');

  // Both new sheets are held back until the test lets them through.
  const hold = async (glob: string) => {
    let release!: () => void;
    const held = new Promise<void>((resolveHeld) => (release = resolveHeld));
    await page.route(glob, async (route) => {
      await held;
      await route.continue().catch(() => undefined);
    });
    return release;
  };
  const releaseClassic = await hold('**/assets/classic-*.css');
  const releaseWorkshop = await hold('**/assets/workshop-*.css');
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('ui-theme-variant-changed', { detail: 'classic' })));
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('ui-theme-variant-changed', { detail: 'workshop' })));

  // While workshop loads: bedrock still drawn, classic's link gone, nothing transitions.
  await expect(page.locator('html')).toHaveAttribute('data-theme-switching', '');
  await expect(page.locator('html')).toHaveAttribute('data-ui-theme', 'bedrock');
  await expect(page.locator('link[rel=stylesheet][href*="/assets/classic-"]')).toHaveCount(0);
  await expect(page.locator('link#tessaline-theme')).toHaveAttribute('href', /\/assets\/bedrock-/);
  await expect(page.locator('#harness-btn')).toHaveCSS('transition-duration', '0s');

  releaseWorkshop();
  await expect(page.locator('html')).toHaveAttribute('data-ui-theme', 'workshop');
  await expect(page.locator('html')).not.toHaveAttribute('data-theme-switching', /.*/);
  await expect(page.locator('#harness-btn')).not.toHaveCSS('transition-duration', '0s');
  releaseClassic();

  await expect(page.locator('link#tessaline-theme')).toHaveCount(1);
  await expect(page.locator('link#tessaline-theme')).toHaveAttribute('href', /\/assets\/workshop-/);
  await expect(page.locator('link[rel=stylesheet][href*="/assets/classic-"]')).toHaveCount(0);
  const log = await page.evaluate(() => (window as unknown as { __log: Array<[string, string | null, number]> }).__log);
  expect(log.filter(([name]) => name === 'data-ui-theme').map(([, value]) => value)).toEqual(['workshop']);
  const themed = log.find(([name]) => name === 'data-ui-theme')!;
  const cleared = log.filter(([name, value]) => name === 'data-theme-switching' && value === null).at(-1)!;
  expect(cleared[2] - themed[2]).toBe(2);

  // Back to bedrock, then a workshop sheet that is not there.
  await useTheme(page, 'bedrock');
  await page.unrouteAll({ behavior: 'ignoreErrors' });
  await page.route('**/assets/workshop-*.css', (route) => route.fulfill({ status: 404, body: 'gone' }));
  const warnings: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('ui-theme-variant-changed', { detail: 'workshop' })));
  await expect.poll(() => warnings.length).toBe(1);
  await expect(page.locator('html')).toHaveAttribute('data-ui-theme', 'bedrock');
  await expect(page.locator('html')).not.toHaveAttribute('data-theme-switching', /.*/);
  await expect(page.locator('link[rel=stylesheet][href*="/assets/bedrock-"]')).toHaveCount(1);
  await expect(page.locator('link[rel=stylesheet][href*="/assets/workshop-"]')).toHaveCount(0);
  expect(warnings[0]).toContain('workshop');
});

test('the interaction layer gates its hover and press effects on the theme', async ({ page }) => {
  await stillTransitions(page);
  await mount(page, '<div class="card card--interactive" id="harness-card">Card</div>');
  await expect(page.locator('.dashboard__action-card').first()).toBeVisible();
  for (const theme of ['classic', 'workshop', 'bedrock'] as const) {
    await useTheme(page, theme);
    const gated = theme !== 'bedrock';
    await expectStyles(page, theme, [
      { at: '#harness-card', state: ['active'], styles: { transform: gated ? 'scale(.995)' : 'none' } },
      ...(gated
        ? [
            { at: '.dashboard__action-card', state: ['hover' as const], styles: { 'border-top-color': 'var(--border-accent)' } },
            { at: '.dashboard__action-icon', on: '.dashboard__action-card', state: ['hover' as const], styles: { transform: 'scale(1.1)' } },
          ]
        : [{ at: '.dashboard__action-icon', on: '.dashboard__action-card', state: ['hover' as const], styles: { transform: 'none' } }]),
    ]);
  }
});

const UPDATER = `
  <span class="titlebar__status-anchor">
    <span class="titlebar__status is-clickable">Update status</span>
    <div class="update-popover">
      <div class="update-popover__text">A new version is ready to install with everything it brings.</div>
      <div class="update-popover__actions"><button class="btn btn--primary btn--sm">Restart</button></div>
    </div>
  </span>
  <button class="titlebar__update-btn">Update</button>`;

test('the title bar updater shows each state in its colours', async ({ page }) => {
  await stillTransitions(page);
  await page.evaluate((html) => document.querySelector('.titlebar__updater')!.insertAdjacentHTML('beforeend', html), UPDATER);
  const setState = (state: string) => page.evaluate((s) => (document.querySelector('.titlebar__updater')!.className = `titlebar__updater ${s}`), state);
  const status = '.titlebar__status';
  const button = '.titlebar__update-btn';
  const strongWash = 'var(--btn-shadow), inset 0 0 0 999px var(--hover-overlay-strong)';
  const states: Array<[string, string, Record<string, string> | null, Record<string, string> | null, boolean]> = [
    // state, status colour, status extras, button fill, pulsing square
    ['checking', 'var(--info)', null, null, true],
    ['update-available', 'var(--warning)', null, { 'background-color': 'var(--warning-fill)', color: 'var(--on-warning)', 'border-top-color': 'var(--edge-fill)' }, false],
    ['downloading', 'var(--warning)', null, null, true],
    ['update-ready', 'var(--accent)', { 'font-weight': '600' }, { 'background-color': 'var(--accent-fill)', color: 'var(--on-accent)', 'border-top-color': 'var(--edge-fill)' }, false],
    ['update-error', 'var(--danger)', null, null, false],
    ['update-pending', 'var(--accent-hover)', { 'font-weight': '600' }, { 'background-color': 'var(--accent-fill-muted)', color: 'var(--on-accent-muted)', 'border-top-color': 'var(--edge-fill)' }, false],
  ];
  for (const [state, colour, extras, fill, pulsing] of states) {
    await setState(state);
    await expectStyles(page, `bedrock ${state}`, [
      { at: status, styles: { color: colour, ...extras } },
      {
        at: status,
        pseudo: '::before',
        styles: pulsing ? { width: '8px', height: '8px', 'background-color': colour, 'animation-name': 'bedrock-pulse-dot', 'animation-duration': '1.2s' } : { content: 'none' },
      },
      ...(fill ? [{ at: button, styles: fill }, { at: button, state: ['hover' as const], styles: { 'box-shadow': strongWash } }] : []),
    ]);
  }
  await setState('');
  await expectStyles(page, 'bedrock idle', [
    { at: button, styles: { 'background-color': 'var(--bg-elevated)', color: 'var(--text-secondary)', 'font-family': 'var(--font-display)', 'font-size': '11px', padding: '4px 10px', 'box-shadow': 'var(--btn-shadow)' } },
    { at: '.update-popover', styles: { 'background-color': 'var(--bg-panel)', 'border-top': '2px solid var(--edge-dark)', 'box-shadow': 'var(--bevel-subtle), var(--popover-shadow)' } },
    { at: '.update-popover', pseudo: '::before', styles: { width: '12px', height: '12px', top: '-8px', right: '22px', 'background-color': 'var(--bg-panel)', 'border-top': '2px solid var(--edge-dark)' } },
  ]);

  // The other themes lift the button of an available or pending update and light a ready one.
  await useTheme(page, 'classic');
  const lifted = 'translateY(-1px)';
  for (const [state, styles] of [
    ['update-available', { 'background-color': 'var(--accent-hover)', transform: lifted }],
    ['update-ready', { 'background-color': '#2ea076' }],
    ['update-pending', { 'background-color': 'var(--accent-hover)', transform: lifted, 'box-shadow': '0 0 16px var(--accent-glow), 0 4px 12px #0006' }],
  ] as const) {
    await setState(state);
    await cancelAnimations(page, button);
    await expectStyles(page, `classic ${state}`, [{ at: button, state: ['hover'], styles }]);
  }
  await useTheme(page, 'bedrock');

  // The popover never grows wider than the window less 24px.
  await page.setViewportSize({ width: 280, height: 700 });
  const width = await page.locator('.update-popover').evaluate((element) => element.getBoundingClientRect().width);
  expect(width).toBeLessThanOrEqual(256);
});

test('a window of 760px turns the sidebar into a rail of icons', async ({ page }) => {
  const labels = page.locator('.sidebar__link span').first();
  await page.setViewportSize({ width: 761, height: 800 });
  await expect(page.locator('.sidebar')).toHaveCSS('width', '232px');
  await expect(labels).toBeVisible();
  await page.setViewportSize({ width: 760, height: 800 });
  await expect(page.locator('.sidebar')).toHaveCSS('width', '64px');
  await expect(labels).toBeHidden();
  await expect(page.locator('.sidebar__section-label').first()).toBeHidden();
  await expect(page.locator('.sidebar__profile-info')).toBeHidden();
  await expect(page.locator('.sidebar__link').first()).toHaveCSS('padding', '10px 0px');
});

test('the launch card animates launching and running, and stands still under reduced motion', async ({ page }) => {
  const play = '.sidebar__launch-play';
  const setPlay = (classes: string) =>
    page.evaluate(([selector, names]) => {
      document.querySelector(selector)!.className = names;
    }, [play, classes] as const);
  const card = '.sidebar__launch-card';
  const running = 'sidebar__launch-play sidebar__launch-play--active sidebar__launch-play--running';
  const launching = 'sidebar__launch-play sidebar__launch-play--active';

  await setPlay(running);
  await expectStyles(page, 'running', [
    { at: card, pseudo: '::before', styles: { 'animation-name': 'bedrock-launch-orbs', 'animation-delay': '0s', width: '3px', bottom: '6px', right: '58px', 'background-color': 'var(--accent-hover)' } },
    { at: card, pseudo: '::after', styles: { 'animation-name': 'bedrock-launch-orbs', 'animation-delay': '1.2s', right: '52px' } },
    { at: play, pseudo: '::after', styles: { 'animation-name': 'bedrock-launch-glint', 'animation-delay': '.35s' } },
  ]);

  await page.emulateMedia({ reducedMotion: 'reduce' });
  await setPlay(launching);
  await expectStyles(page, 'launching, reduced motion', [
    { at: card, pseudo: '::after', styles: { 'animation-name': 'none', 'background-size': '=100% 100%, auto' } },
    { at: play, pseudo: '::before', styles: { 'animation-name': 'none' } },
    { at: '.sidebar__launch-icon svg', styles: { 'animation-name': 'none' } },
  ]);
  await setPlay(running);
  await expectStyles(page, 'running, reduced motion', [
    { at: play, pseudo: '::after', styles: { display: 'none' } },
    { at: '.sidebar__launch-icon', pseudo: '::after', styles: { display: 'none' } },
    { at: card, pseudo: '::before', styles: { display: 'none' } },
    { at: card, pseudo: '::after', styles: { display: 'none' } },
    { at: '.sidebar__marketplace-shimmer', styles: { 'animation-name': 'bedrock-marketplace-shimmer' } },
  ]);
});

const CONTROLS = `
  <button class="btn" id="c-disabled" disabled>Off</button>
  <button class="btn" id="c-button">Button</button>
  <button class="btn btn--xs" id="c-xs">Tiny</button>
  <input type="text" id="c-text" value="text">
  <div class="select-dropdown"><div class="select-dropdown__menu"><button class="select-dropdown__item" id="c-item">Item</button></div></div>
  <label class="toggle-switch" id="c-toggle"><input type="checkbox" class="toggle-switch__input" checked><span class="toggle-switch__track"><span class="toggle-switch__thumb"></span></span></label>
  <label class="toggle-switch" id="c-toggle-off"><input type="checkbox" class="toggle-switch__input"><span class="toggle-switch__track"><span class="toggle-switch__thumb"></span></span></label>
  <label class="toggle-switch toggle-switch--dev" id="c-dev"><input type="checkbox" class="toggle-switch__input" checked><span class="toggle-switch__track"><span class="toggle-switch__thumb"></span></span></label>
  <label class="toggle-switch toggle-switch--disabled" id="c-toggle-disabled"><input type="checkbox" class="toggle-switch__input"><span class="toggle-switch__track"><span class="toggle-switch__thumb"></span></span></label>
  <input type="checkbox" class="checkbox-custom" id="c-check" checked>
  <input type="checkbox" class="checkbox-custom" id="c-check-off">
  <input type="checkbox" class="checkbox-custom" id="c-check-disabled" disabled>
  <input type="radio" id="c-radio" checked>
  <span class="type-badge type-badge--creative" id="b-creative">Creative</span>
  <span class="type-badge type-badge--adventure" id="b-adventure">Adventure</span>
  <span class="type-badge type-badge--survival" id="b-survival">Survival</span>
  <span class="type-badge type-badge--spectator" id="b-spectator">Spectator</span>
  <span class="type-badge type-badge--cloud" id="b-cloud">Cloud</span>
  <div id="c-skeletons">${Array.from({ length: 8 }, () => '<div class="skeleton-card"><div class="skeleton skeleton-text"></div></div>').join('')}</div>
  <div class="feedback-rating"><button class="feedback-rating__star feedback-rating__star--active" id="c-star-on">★</button><button class="feedback-rating__star" id="c-star">★</button></div>
  <textarea id="feedback-comment"></textarea>`;

test('shared controls follow the recipes: disabled, focus, switches, boxes, badges, placeholders, stars', async ({ page }) => {
  await stillTransitions(page);
  await mount(page, CONTROLS, '.main-content');
  const skeleton = (n: number) => `#c-skeletons .skeleton-card:nth-child(${n}) .skeleton`;
  await expectStyles(page, 'controls', [
    { at: '#c-disabled', state: ['hover'], styles: { 'box-shadow': 'none', 'background-color': 'var(--bg-panel)' } },
    { at: '#c-disabled', state: ['active'], styles: { transform: 'none' } },
    { at: '#c-button', state: ['hover'], styles: { 'box-shadow': 'var(--btn-shadow-hover)' } },
    { at: '#c-button', state: ['active'], styles: { transform: 'translateY(1px)', 'box-shadow': 'var(--btn-shadow-active)' } },
    { at: '#c-button', state: ['focus', 'focus-visible'], styles: { 'outline-style': 'solid', 'outline-width': '2px', 'outline-color': 'var(--text-primary)', 'outline-offset': '0px' } },
    { at: '#c-text', state: ['focus', 'focus-visible'], styles: { 'outline-style': 'solid', 'outline-width': '1px', 'outline-color': 'var(--accent)', 'outline-offset': '-1px', 'box-shadow': 'var(--well-shadow)' } },
    { at: '#c-item', state: ['focus', 'focus-visible'], styles: { 'outline-width': '2px', 'outline-offset': '-2px' } },
    { at: '#c-xs', styles: { 'font-size': '9px', padding: '4px 8px', gap: '4px' } },
    { at: '#c-toggle .toggle-switch__thumb', styles: { top: '2px', left: '3px', width: '14px', transform: 'translateX(14px)', 'background-color': 'var(--accent-fill)' } },
    { at: '#c-toggle .toggle-switch__track', styles: { width: '36px', height: '20px', 'background-color': 'var(--accent-fill-muted)' } },
    { at: '#c-toggle-off .toggle-switch__thumb', styles: { transform: 'none' } },
    { at: '#c-dev .toggle-switch__track', styles: { 'background-color': 'var(--warning-fill)' } },
    { at: '#c-dev .toggle-switch__thumb', styles: { 'background-color': 'var(--on-warning)' } },
    { at: '#c-toggle-disabled', styles: { opacity: '.5', 'pointer-events': 'none' } },
    { at: '#c-check', styles: { width: '18px', 'background-color': 'var(--accent-fill)', 'border-top-color': 'var(--edge-fill)', 'box-shadow': 'var(--bevel-top), var(--bevel-bottom-sm)' } },
    { at: '#c-check', pseudo: '::after', styles: { width: '5px', height: '10px', left: '5px', top: '1px', 'border-right': '2px solid var(--on-accent)', transform: 'rotate(45deg)' } },
    { at: '#c-check-off', styles: { 'background-color': 'var(--bg-base)', 'box-shadow': 'var(--well-shadow)' } },
    { at: '#c-check-off', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)' } },
    { at: '#c-check-disabled', styles: { 'box-shadow': 'none', 'background-color': 'var(--bg-panel)', opacity: '.6' } },
    { at: '#c-radio', styles: { width: '18px', 'border-top-left-radius': '50%' } },
    { at: '#c-radio', pseudo: '::after', styles: { top: '3px', 'background-color': 'var(--accent-fill)', 'box-shadow': '0 0 6px var(--accent-glow)' } },
    { at: '#b-creative', styles: { color: 'var(--type-resource)', 'border-top-color': 'var(--type-resource)' } },
    { at: '#b-adventure', styles: { color: 'var(--type-behavior)' } },
    { at: '#b-survival', styles: { color: 'var(--type-world)' } },
    { at: '#b-spectator', styles: { color: 'var(--text-muted)' } },
    { at: '#b-cloud', styles: { color: 'var(--info)', 'background-color': 'var(--info-subtle)' } },
    { at: '#c-skeletons .skeleton-card', styles: { padding: '24px', 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--card-shadow)', 'pointer-events': 'none' } },
    { at: skeleton(2), pseudo: '::after', styles: { 'animation-delay': '0s' } },
    { at: skeleton(3), pseudo: '::after', styles: { 'animation-delay': '.1s' } },
    { at: skeleton(8), pseudo: '::after', styles: { 'animation-delay': '.6s' } },
    { at: '#c-star', styles: { width: '40px', height: '40px', 'font-size': '26px', color: 'var(--text-muted)', 'background-color': 'var(--bg-elevated)' } },
    { at: '#c-star', state: ['hover'], styles: { 'border-top-color': 'var(--torch)', transform: 'none' } },
    { at: '#c-star', state: ['active'], styles: { transform: 'translateY(1px)' } },
    { at: '#c-star-on', styles: { color: 'var(--on-torch)', 'background-color': 'var(--torch-fill)', 'box-shadow': 'var(--bevel-top), var(--bevel-bottom-sm), var(--hard-xs)' } },
    { at: '#feedback-comment', styles: { 'box-shadow': 'inset 2px 2px 0 var(--divider)' } },
    { at: '#feedback-comment', state: ['focus'], styles: { 'outline-width': '1px', 'outline-color': 'var(--accent)', 'outline-offset': '-1px' } },
  ]);
  await forceState(page, '#c-button', []);
});

test('a page\'s toast empties its bar over 4000ms, and the reminder action is a filled control', async ({ page }) => {
  await mount(
    page,
    '<div class="toast toast--info"><div class="toast__message"><div class="toast-reminder"><div class="toast-reminder__title">Title</div><div class="toast-reminder__body">Body</div><button class="toast-reminder__action btn btn--secondary btn--sm" id="r-action">Do it</button></div></div></div>',
    '.toast-container',
  );
  await stillTransitions(page);
  await expectStyles(page, 'reminder', [
    { at: '#r-action', styles: { 'font-family': 'var(--font-display)', 'font-size': '12px', 'text-transform': 'uppercase', 'letter-spacing': '.06em', padding: '6px 14px', 'background-color': 'var(--accent-fill)', color: 'var(--on-accent)', 'border-top-style': 'none', 'box-shadow': 'var(--btn-shadow)' } },
    { at: '#r-action', state: ['hover'], styles: { 'box-shadow': 'var(--btn-shadow-hover)' } },
  ]);
  // A page's own toast: a drop of nothing installable on the Install page.
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Install' }).click();
  const nothing = await page.evaluateHandle(() => new DataTransfer());
  const timing = await nextToastBar(page, 'bedrock-toast-progress', () => page.locator('.drop-zone').dispatchEvent('drop', { dataTransfer: nothing }));
  expect(timing).toEqual({ duration: 4000, easing: 'linear', fill: 'forwards', transform: 'matrix(0, 0, 0, 1, 0, 0)' });
});
