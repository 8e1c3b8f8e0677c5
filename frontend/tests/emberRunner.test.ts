// Ember's script runner and her reactions to interface signals, on a clock moved by hand.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Script } from '../src/ember/cat';
import type { EmberCat } from '../src/ember/companion';
import { frame, frames, idleCat, stubCanvas } from './emberTestCat';

let cat: EmberCat;

beforeEach(() => {
  stubCanvas();
});

afterEach(() => {
  cat?.destroy();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function* recorder(log: string[], name: string, steps: (number | (() => boolean))[] = [0.5]): Script {
  try {
    log.push(`${name} start`);
    for (const step of steps) yield step;
    log.push(`${name} end`);
  } finally {
    log.push(`${name} clean-up`);
  }
}

describe('the runner', () => {
  it('refuses a script of lower priority without running it', () => {
    cat = idleCat();
    const log: string[] = [];
    cat.startTask(recorder(log, 'held'), 'held', 9);
    frame(cat);
    expect(cat.interrupt(recorder(log, 'booped'), 'booped', 2)).toBe(false);
    frames(cat, 0.1);
    expect(log).toEqual(['held start']);
    expect(cat.taskName).toBe('held');
  });

  it('lets an equal priority replace the running script after its clean-up', () => {
    cat = idleCat();
    const log: string[] = [];
    cat.startTask(recorder(log, 'first', [5]), 'petting', 3);
    frame(cat);
    cat.moveTarget = { x: 10, speed: 50 };
    cat.allowOffscreen = true;
    expect(cat.interrupt(recorder(log, 'second'), 'annoyed', 3)).toBe(true);
    expect(log).toEqual(['first start', 'first clean-up']);
    expect([cat.moveTarget, cat.allowOffscreen]).toEqual([null, false]);
    frame(cat);
    expect(log).toEqual(['first start', 'first clean-up', 'second start']);
    expect([cat.taskName, cat.taskPriority]).toEqual(['annoyed', 3]);
  });

  it.each([
    { kind: 'an activity', priority: 0, rest: (c: EmberCat) => (12 + 14 * 0.5) * (1.3 - 0.4 * c.mind.energy) },
    { kind: 'another script', priority: 2, rest: () => 5 + 4 * 0.5 },
  ])('ends $kind that throws with a warning and rests as after a finished one', ({ priority, rest }) => {
    cat = idleCat();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const failure = new Error('lost her toy');
    function* failing(): Script {
      yield 0;
      throw failure;
    }
    cat.lastActivity = 'groom';
    cat.startTask(failing(), 'groom', priority);
    frame(cat);
    expect(warn).toHaveBeenCalledWith('[ember] script failed:', failure);
    expect(cat.task).toBeNull();
    expect(cat.taskPriority).toBe(-1);
    expect(cat.nextActivityAt - cat.time).toBeCloseTo(rest(cat), 5);
  });

  it('steps a script at most 8 times in one frame, and goes on in the next', () => {
    cat = idleCat();
    let steps = 0;
    function* busy(): Script {
      for (let i = 0; i < 10; i++) {
        steps += 1;
        yield 0;
      }
    }
    cat.startTask(busy(), 'busy', 1);
    frame(cat);
    expect(steps).toBe(8);
    frame(cat);
    expect(steps).toBe(10);
    expect(cat.task).toBeNull();
  });

  it('waits on a condition until it holds, and steps past one that already holds', () => {
    cat = idleCat();
    let open = false;
    const log: string[] = [];
    cat.startTask(recorder(log, 'door', [() => true, () => open, 0]), 'door', 1);
    frames(cat, 0.5);
    expect(log).toEqual(['door start']);
    open = true;
    frame(cat);
    expect(log).toEqual(['door start', 'door end', 'door clean-up']);
  });

  it('starts an activity on the ground once her rest is over, and not in the air', () => {
    cat = idleCat();
    cat.nextActivityAt = cat.time + 1;
    frames(cat, 0.5);
    expect(cat.task).toBeNull();
    cat.mode = 'air';
    frames(cat, 1);
    expect(cat.task).toBeNull();
    expect(cat.lastActivity).toBeNull();
    cat.mode = 'ground';
    frame(cat);
    expect(cat.lastActivity).not.toBeNull();
    expect(cat.mind.recent[0]).toBe(cat.lastActivity);
  });
});

describe('her reactions', () => {
  const busy = () => {
    function* sitting(): Script {
      yield 60;
    }
    return sitting();
  };

  it('is startled by an error toast while she naps, but only twitches an ear at a success', () => {
    cat = idleCat();
    const particle = vi.spyOn(cat, 'particle');
    cat.mind.asleep = true;
    cat.signal({ kind: 'toast', tone: 'success' });
    expect(cat.task).toBeNull();
    expect(cat.ears.value).toBe('twitchL');
    expect(particle).toHaveBeenCalledWith('z', expect.any(Number), expect.any(Number), 20, -40, 1.4);

    cat.signal({ kind: 'toast', tone: 'error' });
    expect([cat.taskName, cat.taskPriority]).toEqual(['startle', 4]);
  });

  it('plays a second reaction within 0.8 s only when it is more urgent, else shows its emote', () => {
    cat = idleCat();
    const emote = vi.spyOn(cat, 'emote');
    cat.signal({ kind: 'toast', tone: 'warning' });
    expect(cat.taskName).toBe('puzzled');
    const puzzled = cat.task;
    frames(cat, 0.3);
    cat.signal({ kind: 'auth', signedIn: false });
    expect(cat.task).toBe(puzzled);
    expect(emote).toHaveBeenLastCalledWith('dots', 1.4);
    cat.signal({ kind: 'toast', tone: 'error' });
    expect(cat.taskName).toBe('startle');
    frames(cat, 1);
    cat.signal({ kind: 'toast', tone: 'success' });
    expect(cat.taskName).toBe('startle');
    expect(emote).toHaveBeenLastCalledWith('sparkle', 1.4);
  });

  it.each([
    { action: 'perk', signal: { kind: 'libraryChanged' } as const },
    { action: 'notice', signal: { kind: 'route', path: '/worlds', firstVisit: false } as const },
    { action: 'watchModal', signal: { kind: 'modal', open: true } as const },
  ])('leaves the running activity alone for $action', ({ signal }) => {
    cat = idleCat();
    const activity = busy();
    cat.startTask(activity, 'sitAround', 0);
    cat.lastActivity = 'sitAround';
    cat.signal(signal);
    expect(cat.task).toBe(activity);
    expect([cat.taskName, cat.taskPriority]).toEqual(['sitAround', 0]);
    expect(cat.ears.value).toBe('perk');
  });

  it('only shows the emote while she is carried', () => {
    cat = idleCat();
    const emote = vi.spyOn(cat, 'emote');
    cat.startTask(busy(), 'held', 9);
    cat.mode = 'held';
    cat.signal({ kind: 'install', outcome: 'success', count: 2 });
    expect(cat.taskName).toBe('held');
    expect(emote).toHaveBeenCalledWith('fish', 1.4);
  });

  it('drops a signal whose key still cools down', () => {
    cat = idleCat();
    const emote = vi.spyOn(cat, 'emote');
    cat.signal({ kind: 'skinSaved' });
    expect(cat.taskName).toBe('admire');
    frames(cat, 2);
    cat.task?.return();
    cat.endTask();
    emote.mockClear();
    cat.signal({ kind: 'skinSaved' });
    expect(cat.task).toBeNull();
    expect(emote).toHaveBeenCalledTimes(0);
  });
});
