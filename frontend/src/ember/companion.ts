// Ember as she lives on the page: her body plus the script runner, her senses, the user's input
// and her grab area, and the intake of interface signals.
import { EmberBody, type EmberCatOptions, type Script } from './cat';
import { activityScript, rollOver, wakeUp } from './activities';
import {
  annoyed,
  backflip,
  beingHeld,
  booped,
  comeWhenCalled,
  dizzy,
  entrance,
  fallen,
  hunt,
  pawAtPointer,
  petting,
  scoot,
  supervise,
} from './interactions';
import {
  admitSignal,
  appraiseSignal,
  isUrgent,
  nudgeMind,
  noteRecent,
  pickActivity,
  restAfter,
  type Activity,
  type EmberReaction,
  type EmberSignal,
} from './mind';
import { reactionScript } from './reactions';

export type { EmberCatOptions };

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

const RESTING_POSES = new Set(['sit', 'loaf', 'sleep', 'land']);
const STEPS_PER_FRAME = 8;

// Fields whose keys must never be collected: passwords and one-time codes.
export function isSecretField(el: Element | null): boolean {
  if (!(el instanceof HTMLInputElement)) return false;
  if (el.type === 'password') return true;
  return /one-time-code/i.test(el.autocomplete || el.getAttribute('autocomplete') || '');
}

function isSearchField(el: Element): boolean {
  if (!(el instanceof HTMLInputElement)) return false;
  return el.type === 'search' || /search/i.test(el.className) || /search/i.test(el.id);
}

// How near the pointer may come to her before she leaves a control she sits on.
const CONTROL_REACH_PX = 90;

export class EmberCat extends EmberBody {
  private inputBound = false;

  constructor(parent: HTMLElement, options: EmberCatOptions = {}) {
    super(parent, options);
    this.bindInput();
    this.interrupt(entrance(this), 'entrance', 6);
  }

  override destroy(): void {
    if (this.disposed) return;
    this.unbindInput();
    super.destroy();
  }

  // ---- Runner ----

  override runTask(dt: number): void {
    if (!this.task) {
      if (this.mode === 'ground' && !RESTING_POSES.has(this.pose)) this.setPose('sit', 0.45);
      if (this.time < this.nextActivityAt) {
        this.idleBeat();
        return;
      }
      if (!this.startActivity()) return;
    }
    if (this.waitUntil) {
      if (!this.waitUntil()) return;
      this.waitUntil = null;
    } else if (this.waitTimer > 0) {
      this.waitTimer -= dt;
      if (this.waitTimer > 0) return;
    }
    for (let i = 0; i < STEPS_PER_FRAME; i++) {
      const task = this.task;
      if (!task) return;
      let result: IteratorResult<number | (() => boolean), void>;
      try {
        result = task.next();
      } catch (error) {
        console.warn('[ember] script failed:', error);
        if (this.task === task) this.endTask();
        return;
      }
      // The step itself may have handed her to another script.
      if (this.task !== task) return;
      if (result.done) {
        this.endTask();
        return;
      }
      const step = result.value;
      if (typeof step === 'number') {
        this.waitTimer = step;
        if (step > 0) return;
      } else if (!step()) {
        this.waitUntil = step;
        return;
      }
    }
  }

  startTask(script: Script, name: string, priority: number): void {
    this.task = script;
    this.taskName = name;
    this.taskPriority = priority;
    this.waitTimer = 0;
    this.waitUntil = null;
  }

  interrupt(script: Script, name: string, priority: number): boolean {
    if (this.task && this.taskPriority > priority) {
      script.return();
      return false;
    }
    const old = this.task;
    this.task = null;
    if (old) {
      try {
        old.return();
      } catch {
        // A failing clean-up must not keep the next script from starting.
      }
    }
    this.moveTarget = null;
    this.allowOffscreen = false;
    this.startTask(script, name, priority);
    return true;
  }

  endTask(): void {
    const activity = this.taskPriority === 0 && this.lastActivity !== null ? (this.lastActivity as Activity) : null;
    this.task = null;
    this.taskName = '';
    this.taskPriority = -1;
    this.waitTimer = 0;
    this.waitUntil = null;
    this.moveTarget = null;
    this.nextActivityAt = this.time + (activity ? restAfter(activity, this.mind, this.random) : this.uniform(5, 9));
    this.restStartedAt = this.time;
    this.idleBeatAt = this.time + this.uniform(3, 6);
  }

  startActivity(): boolean {
    if (this.mode !== 'ground') return false;
    const activity = pickActivity(this.mind, this.context(), this.random);
    noteRecent(this.mind, activity);
    this.lastActivity = activity;
    this.startTask(activityScript(this, activity), activity, 0);
    return true;
  }

  idleBeat(): void {
    if (this.mode !== 'ground' || this.mind.asleep || this.time < this.idleBeatAt) return;
    this.idleBeatAt = this.time + this.uniform(3.5, 7);
    const u = this.random();
    if (u < 0.35) this.gazeAt(this.x + this.uniform(-300, 300), this.y - this.uniform(-40, 220), this.uniform(1, 2));
    else if (u < 0.5) this.wag(this.chance(0.5) ? 'happy' : 'question', 2);
    else if (u < 0.62 && this.pose === 'sit' && this.time - this.restStartedAt > 10) this.setPose('loaf', 0.6);
    else if (u < 0.7) this.turnAround();
    else if (u < 0.78) this.express({ eyes: 'sleepy' }, this.uniform(1.5, 3));
  }

  protected override onFallStarted(): void {
    this.interrupt(fallen(this), 'fallen', 5);
  }

  // ---- Signals ----

  signal(s: EmberSignal): void {
    if (this.disposed || !s || typeof s !== 'object') return;
    if (s.kind === 'minecraft') this.minecraftRunning = s.status === 'running';
    if (s.kind === 'fileDrag') {
      this.drag = s.phase === 'leave' || s.phase === 'drop' ? null : { x: s.x, y: s.y, at: this.time };
      if (s.phase === 'over' && this.taskName === 'dragFollow') return;
    }
    if (!admitSignal(this.cooldowns, s, this.time)) return;
    const reaction = appraiseSignal(s, this.mind);
    if (reaction) this.react(reaction, s);
  }

  react(r: EmberReaction, s: EmberSignal): void {
    if (this.mode === 'held') {
      if (r.emote) this.emote(r.emote, 1.4);
      return;
    }
    if (this.mind.asleep && !isUrgent(r)) {
      this.express({ ears: 'twitchL' }, 0.4);
      const head = this.headPoint();
      this.particle('z', head.x + 10, head.y - 10, 20, -40, 1.4);
      return;
    }
    if (this.time - this.reactedAt < 0.8 && r.priority <= this.reactedPriority) {
      if (r.emote) this.emote(r.emote, 1.4);
      return;
    }
    this.reactedAt = this.time;
    this.reactedPriority = r.priority;
    const script = reactionScript(this, r, s, this.mind.asleep);
    if (!script) {
      if (r.emote) this.emote(r.emote, 1.5);
      return;
    }
    if (!this.interrupt(script, r.action, r.priority + 1) && r.emote) this.emote(r.emote, 1.4);
  }

  // ---- Senses ----

  override sense(dt: number): void {
    super.sense(dt);
    this.pointer.speed *= Math.exp(-6 * dt);
    if (this.time >= this.modalCheckAt) {
      this.modalCheckAt = this.time + 0.5;
      const open = this.root.ownerDocument.querySelector('.modal-overlay') !== null;
      if (open !== this.modalOpen) {
        this.modalOpen = open;
        this.signal({ kind: 'modal', open });
      }
    }
    const onGround = this.mode === 'ground';
    const awake = !this.mind.asleep;
    const pointerKnown = this.pointer.x >= 0;
    if (!this.reducedMotion && onGround && awake && this.taskPriority <= 1 && this.time > this.huntCooldownUntil && this.pointer.speed > 1500 && this.mind.fun > 0.3 && !this.modalOpen && pointerKnown && Math.hypot(this.pointer.x - this.x, this.pointer.y - (this.y - 30)) <= 280) {
      const continues = this.time - this.play.lastAt < 6;
      this.play.streak = continues ? this.play.streak + 1 : 1;
      const tired = this.play.streak >= 5;
      this.huntCooldownUntil = this.time + (tired ? 25 : continues ? 2.5 : 16);
      if (tired) this.play.streak = 0;
      this.interrupt(hunt(this, tired), 'hunt', 1.5);
    }
    const rest = this.time - this.pointer.t;
    if (!this.reducedMotion && onGround && awake && this.taskPriority <= 0 && this.time > this.pawCooldownUntil && !this.modalOpen && pointerKnown && rest > 1.5 && rest < 8) {
      const head = this.headPoint();
      const above = head.y - this.pointer.y;
      if (Math.abs(this.pointer.x - head.x) < 50 && above > 20 && above < 140) {
        this.pawCooldownUntil = this.time + 25;
        this.interrupt(pawAtPointer(this), 'paw', 1);
      }
    }
    if (this.hoverSince >= 0 && this.time - this.hoverSince > 1.2 && this.time - this.stroke.lastAt > 0.8) {
      this.hoverSince = this.time + 4;
      if (awake) {
        this.gazeAt(this.pointer.x, this.pointer.y, 2);
        this.express({ ears: 'perk' }, 0.8);
        if (this.mind.trust > 0.62 && this.chance(0.5)) this.emote('heart', 1.4);
      }
    }
    if (this.hoverSince >= 0 && this.time - this.hoverSince > 0.5 && onGround && this.taskPriority <= 0 && this.time - this.stroke.lastAt > 1.2 && this.time - this.controlCheckAt >= 0.25) {
      this.controlCheckAt = this.time;
      if (this.pointerOverControlUnderneath()) {
        this.hoverSince = -1;
        this.interrupt(scoot(this), 'scoot', 1);
      }
    }
    // A control under her is where the pointer is going: she makes room before it gets there,
    // whatever she was doing there.
    if (onGround && pointerKnown && this.taskName !== 'scoot' && this.taskPriority < 2 && this.time - this.controlCheckAt >= 0.25 && this.pointerNear(CONTROL_REACH_PX)) {
      this.controlCheckAt = this.time;
      if (!this.spotFree(this.x, this.y)) {
        this.hoverSince = -1;
        this.interrupt(scoot(this), 'scoot', 2);
      }
    }
  }

  // ---- Input ----

  bindInput(): void {
    if (this.inputBound) return;
    this.inputBound = true;
    const doc = this.root.ownerDocument;
    window.addEventListener('pointermove', this.onWindowPointerMove, { passive: true });
    window.addEventListener('pointerdown', this.onWindowPointerDown, { passive: true });
    window.addEventListener('keydown', this.onKeyDown, { passive: true });
    window.addEventListener('wheel', this.onWheel, { passive: true });
    window.addEventListener('focus', this.onFocus);
    window.addEventListener('blur', this.onBlur);
    doc.documentElement.addEventListener('mouseleave', this.onPointerLeave);
    const hit = this.hitEl;
    hit.addEventListener('pointerdown', this.onHitDown);
    hit.addEventListener('pointermove', this.onHitMove);
    hit.addEventListener('pointerup', this.onHitUp);
    hit.addEventListener('pointercancel', this.onHitUp);
    hit.addEventListener('pointerenter', this.onHitEnter);
    hit.addEventListener('pointerleave', this.onHitLeave);
    hit.addEventListener('dblclick', this.onDoubleClick);
    hit.addEventListener('contextmenu', this.onContextMenu);
  }

  unbindInput(): void {
    if (!this.inputBound) return;
    this.inputBound = false;
    window.removeEventListener('pointermove', this.onWindowPointerMove);
    window.removeEventListener('pointerdown', this.onWindowPointerDown);
    window.removeEventListener('keydown', this.onKeyDown);
    window.removeEventListener('wheel', this.onWheel);
    window.removeEventListener('focus', this.onFocus);
    window.removeEventListener('blur', this.onBlur);
    this.root.ownerDocument.documentElement.removeEventListener('mouseleave', this.onPointerLeave);
  }

  override noteInput(): void {
    const gap = this.time - this.lastInputAt;
    this.lastInputAt = this.time;
    this.wakeFrames();
    if (gap <= 90) return;
    if (this.mind.asleep) {
      if (this.mind.social > 0.6 && this.mind.energy > 0.5) this.interrupt(wakeUp(this, true), 'wake', 2);
    } else if (this.taskPriority <= 0) {
      this.express({ ears: 'perk', eyes: 'wide' }, 0.6);
      if (this.mind.social > 0.5) this.emote('heart', 1.4);
    }
  }

  readonly onWindowPointerMove = (event: PointerEvent): void => {
    // Her grab area takes the pointer only over her body: elsewhere in it clicks reach the page.
    if (!this.press && this.mode !== 'held') {
      const over = this.bodyAt(event.clientX, event.clientY);
      const wanted = over ? '' : 'none';
      if (this.hitEl.style.pointerEvents !== wanted) this.hitEl.style.pointerEvents = wanted;
    }
    const a = Math.max(0.008, this.time - this.pointer.t);
    const distance = Math.hypot(event.clientX - this.pointer.x, event.clientY - this.pointer.y);
    let speed = this.pointer.speed;
    if (this.pointer.x >= 0 && a < 0.2) speed = 0.6 * speed + (0.4 * distance) / a;
    this.pointer = { x: event.clientX, y: event.clientY, t: this.time, speed };
    this.noteInput();
  };

  readonly onWindowPointerDown = (event: PointerEvent): void => {
    this.noteInput();
    if ((event.target instanceof Node && this.hitEl.contains(event.target)) || this.mind.asleep || this.mode !== 'ground') return;
    const cx = event.clientX;
    const cy = event.clientY;
    this.clicks = this.clicks.filter((at) => this.time - at < 1.5);
    this.clicks.push(this.time);
    if (this.clicks.length >= 6 && this.time > this.worryCooldownUntil) {
      this.clicks = [];
      this.worryCooldownUntil = this.time + 40;
      this.gazeAt(cx, cy, 1.6);
      this.express({ eyes: 'wide', ears: 'flat' }, 1.2);
      this.emote('sweat', 1.4);
      return;
    }
    const distance = Math.hypot(cx - this.x, cy - (this.y - 30));
    if (distance > 170) return;
    this.gazeAt(cx, cy, 1.1);
    const left = cx < this.x;
    const facingRight = this.facing === 1;
    this.express({ ears: left === facingRight ? 'twitchL' : 'twitchR' }, 0.3);
    if (distance <= 70 && this.taskPriority <= 0 && !this.reducedMotion) {
      this.leapInPlace(-360, 0, 0.6);
      this.setPose('fall', 0.08);
      this.express({ eyes: 'wide' }, 0.5);
    }
  };

  readonly onKeyDown = (event: KeyboardEvent): void => {
    this.noteInput();
    if (event.repeat) return;
    if (this.time - this.typing.lastAt > 3) {
      this.typing.count = 0;
      this.typed = '';
    }
    this.typing.count += 1;
    this.typing.lastAt = this.time;
    const doc = this.root.ownerDocument;
    const focused = doc.activeElement;
    if (isSecretField(focused)) {
      this.typed = '';
      return;
    }
    if (typeof event.key === 'string' && [...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      this.typed = (this.typed + event.key.toLowerCase()).slice(-12);
      if (/(^|[^a-z])ember$/.test(this.typed) || /(ps){3}$/.test(this.typed)) {
        this.typed = '';
        if (!this.modalOpen) {
          this.interrupt(comeWhenCalled(this, this.mind.asleep), 'called', 2);
          return;
        }
      }
    }
    if (!focused || focused === doc.body || this.mind.asleep) return;
    const box = focused.getBoundingClientRect();
    this.gazeAt(box.left + Math.min(box.width, 160) / 2, box.top + box.height / 2, 1.5);
    const search = isSearchField(focused);
    if (this.typing.count === (search ? 6 : 28) && this.taskPriority <= 0 && !this.reducedMotion && !this.modalOpen) {
      this.interrupt(supervise(this, box, search), 'supervise', 0.5);
    }
  };

  readonly onWheel = (event: WheelEvent): void => {
    this.noteInput();
    if (this.time - this.scrolled.at > 1.5) this.scrolled.sum = 0;
    this.scrolled.at = this.time;
    const delta = Math.abs(event.deltaY);
    if (Number.isFinite(delta)) this.scrolled.sum += delta;
    const awake = !this.mind.asleep;
    if (this.scrolled.sum > 9000 && this.time > this.dizzyCooldownUntil && this.mode === 'ground' && awake && this.taskPriority <= 1) {
      this.scrolled.sum = 0;
      this.dizzyCooldownUntil = this.time + 45;
      this.interrupt(dizzy(this), 'dizzy', 1.5);
    } else if (awake && delta >= 60) {
      this.gazeAt(this.x + 60 * this.facing, event.deltaY > 0 ? this.y + 200 : this.y - 300, 0.8);
      this.express({ ears: 'perk' }, 0.4);
    }
  };

  readonly onFocus = (): void => {
    const wasAway = !this.windowFocused;
    this.windowFocused = true;
    if (!wasAway || this.time - this.blurredAt <= 25) return;
    if (this.mind.asleep) {
      if (this.mind.energy > 0.45) this.interrupt(wakeUp(this, true), 'wake', 2);
    } else {
      this.express({ ears: 'perk', eyes: 'wide' }, 0.7);
      this.emote(this.mind.social > 0.45 ? 'heart' : 'exclaim', 1.4);
    }
  };

  readonly onBlur = (): void => {
    this.windowFocused = false;
    this.blurredAt = this.time;
  };

  readonly onPointerLeave = (): void => {
    if (this.mind.asleep || this.mode !== 'ground' || this.taskPriority > 0 || this.pointer.x < 0) return;
    this.gazeAt(this.pointer.x, this.pointer.y, 1.8);
    this.express({ ears: 'perk' }, 0.8);
    if (this.mind.social > 0.6 && this.chance(0.4)) this.emote('question', 1.2);
  };

  // ---- Her grab area ----

  readonly onHitEnter = (): void => {
    this.hoverSince = this.time;
  };

  readonly onHitLeave = (): void => {
    this.hoverSince = -1;
  };

  readonly onHitDown = (event: PointerEvent): void => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    try {
      this.hitEl.setPointerCapture(event.pointerId);
    } catch {
      // The pointer may already be gone.
    }
    this.press = { x: event.clientX, y: event.clientY, moved: false };
    this.noteInput();
  };

  readonly onHitMove = (event: PointerEvent): void => {
    if (this.press) {
      if (!this.press.moved && this.mode !== 'held' && Math.hypot(event.clientX - this.press.x, event.clientY - this.press.y) > 7) {
        this.press.moved = true;
        this.pickUp(event);
      }
      return;
    }
    if (this.time - this.stroke.lastAt > 0.6) this.stroke.dist = 0;
    // The window's handler runs after this one, so the pointer still holds the previous position.
    if (this.pointer.x >= 0) this.stroke.dist += Math.hypot(event.clientX - this.pointer.x, event.clientY - this.pointer.y);
    this.stroke.lastAt = this.time;
    if (this.stroke.dist > 140 && this.taskName !== 'petting' && this.mode === 'ground') {
      this.interrupt(petting(this, this.time < this.bellyUntil), 'petting', 3);
    }
  };

  readonly onHitUp = (event: PointerEvent): void => {
    const press = this.press;
    this.press = null;
    try {
      if (this.hitEl.hasPointerCapture(event.pointerId)) this.hitEl.releasePointerCapture(event.pointerId);
    } catch {
      // Capture ends with the pointer anyway.
    }
    if (!press) return;
    if (this.mode === 'held') this.release();
    else if (!press.moved) this.boop();
  };

  readonly onDoubleClick = (event: MouseEvent): void => {
    event.preventDefault();
    if (this.mode === 'ground' && !this.reducedMotion) this.interrupt(backflip(this), 'backflip', 3);
  };

  readonly onContextMenu = (event: MouseEvent): void => {
    event.preventDefault();
    if (this.mode === 'ground') this.interrupt(rollOver(this, true), 'roll', 3);
  };

  readonly onHeldMove = (event: PointerEvent): void => {
    const now = this.frameClock.now();
    const dt = Math.max(1, now - this.held.lastT) / 1000;
    this.held.vx = 0.5 * this.held.vx + 0.5 * ((event.clientX - this.held.lastX) / dt);
    this.held.vy = 0.5 * this.held.vy + 0.5 * ((event.clientY - this.held.lastY) / dt);
    this.held.lastX = event.clientX;
    this.held.lastY = event.clientY;
    this.held.lastT = now;
    this.pointer.x = event.clientX;
    this.pointer.y = event.clientY;
  };

  pickUp(event: PointerEvent): void {
    this.mode = 'held';
    this.supportEl = null;
    this.clipEl = null;
    this.jump = null;
    this.moveTarget = null;
    this.moving = 0;
    this.spinRate = 0;
    this.tumbling = false;
    this.mind.asleep = false;
    this.held = {
      dx: 0.4 * (this.x - event.clientX),
      dy: (14.4 + 8) * 3,
      vx: 0,
      vy: 0,
      lastX: event.clientX,
      lastY: event.clientY,
      lastT: this.frameClock.now(),
    };
    this.pointer.x = event.clientX;
    this.pointer.y = event.clientY;
    this.hitEl.addEventListener('pointermove', this.onHeldMove);
    this.catEl.classList.add('ember-cat--held');
    this.interrupt(beingHeld(this), 'held', 9);
  }

  release(): void {
    this.hitEl.removeEventListener('pointermove', this.onHeldMove);
    this.catEl.classList.remove('ember-cat--held');
    const rested = this.frameClock.now() - this.held.lastT > 120;
    const vx = rested ? 0 : clamp(this.held.vx, -1800, 1800);
    const vy = rested ? 0 : clamp(this.held.vy, -1800, 1400);
    this.mode = 'air';
    this.vx = vx;
    this.vy = vy;
    this.spin = 0;
    if (Math.hypot(vx, vy) > 1300) {
      this.tumbling = true;
      this.spinRate = vx < 0 ? -900 : 900;
      nudgeMind(this.mind, { trust: -0.03, mood: -0.08 });
    } else {
      this.spinRate = 0;
    }
    this.setPose('fall', 0.1);
  }

  boop(): void {
    this.boops = this.boops.filter((at) => this.time - at < 2.5);
    this.boops.push(this.time);
    if (this.mind.asleep) {
      this.interrupt(wakeUp(this, false), 'wake', 3);
      return;
    }
    if (this.boops.length >= 4) {
      this.boops = [];
      nudgeMind(this.mind, { mood: -0.2, trust: -0.02 });
      this.interrupt(annoyed(this), 'annoyed', 3);
    } else {
      this.interrupt(booped(this), 'booped', 2);
    }
  }
}
