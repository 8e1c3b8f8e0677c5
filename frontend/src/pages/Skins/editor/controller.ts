// The open document's editing state: texture, tool, colour, brush, strokes, undo and redo, and
// its editor session (restored on open, autosaved after changes, reset after a save, cleared on
// discard). Framework-free; the workspace renders from its snapshot.
import {
  EditHistory,
  applyTool,
  cloneTexture,
  convertLegacySkin,
  findSkinRegion,
  frameToTexture,
  isValidFrame,
  paintLine,
  sameFace,
  textureToFrame,
  type ModelType,
  type Point,
  type SkinRegion,
  type SkinTool,
  type Texture,
  type ToolOptions,
} from './core';

export interface EditorDocument {
  id: string;
  name: string;
  path: string;
  modelType: ModelType;
}

export interface SessionFrame {
  width: number;
  height: number;
  data: number[];
}

export interface EditorSessionInput {
  skinId: string;
  skinName: string;
  skinPath: string;
  modelType: string;
  autosaveData: Uint8Array | null;
  history: SessionFrame[];
  redoStack: SessionFrame[];
}

export interface EditorDeps {
  loadTexture(url: string): Promise<Texture>;
  loadTextureFromBytes(bytes: Uint8Array): Promise<Texture>;
  encodePng(tex: Texture | null): Promise<Uint8Array>;
  skinUrl(path: string): string;
  getSession(skinId: string): Promise<unknown>;
  saveSession(input: EditorSessionInput): Promise<unknown>;
  historyLimit(): number;
  autosaveDelayMs(): number;
  // The picker read a colour.
  onColorPicked(color: string): void;
  onRecovered(): void;
  onSizeChange(size: { width: number; height: number } | null): void;
  // A new document opened: the page forgets its pending action.
  onDocumentOpened(): void;
  log(message: string, error: unknown): void;
  setTimer(fn: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export interface EditorSnapshot {
  version: number;
  texture: Texture | null;
  loadFailed: boolean;
  tool: SkinTool;
  color: string;
  brushSize: number;
  modelType: ModelType;
  unsaved: boolean;
  canUndo: boolean;
  canRedo: boolean;
}

interface Stroke {
  active: boolean;
  pointer: number | null;
  last: Point | null;
  snapshot: Texture | null;
  changed: boolean;
}

const idleStroke = (): Stroke => ({ active: false, pointer: null, last: null, snapshot: null, changed: false });

// autosaveData arrives as bytes, a list of numbers or {data: [...]}.
export function autosaveBytes(payload: unknown): Uint8Array {
  if (payload instanceof Uint8Array) return payload;
  if (payload instanceof ArrayBuffer) return new Uint8Array(payload);
  if (Array.isArray(payload)) return Uint8Array.from(payload as number[]);
  const data = (payload as { data?: unknown } | null)?.data;
  if (payload && typeof payload === 'object' && Array.isArray(data)) return Uint8Array.from(data as number[]);
  throw new Error('Unsupported skin autosave payload');
}

export class SkinEditorController {
  private doc: EditorDocument | null = null;
  private texture: Texture | null = null;
  private loadFailed = false;
  private tool: SkinTool = 'pencil';
  private color = '#7c5cfc';
  private brushSize = 1;
  private modelType: ModelType = 'classic';
  private unsaved = false;
  private readonly history: EditHistory;
  private stroke: Stroke = idleStroke();
  private autosaveOn = false;
  private timer: unknown = null;
  // Changes with every open, so late results of an earlier load are dropped.
  private generation = 0;
  private version = 0;
  private snapshot: EditorSnapshot;
  private readonly listeners = new Set<() => void>();
  private reportedSize: string | null = null;

  constructor(private readonly deps: EditorDeps) {
    this.history = new EditHistory(deps.historyLimit());
    this.snapshot = this.makeSnapshot();
  }

  // ---- observing ----

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): EditorSnapshot => this.snapshot;

  private makeSnapshot(): EditorSnapshot {
    return {
      version: this.version,
      texture: this.texture,
      loadFailed: this.loadFailed,
      tool: this.tool,
      color: this.color,
      brushSize: this.brushSize,
      modelType: this.modelType,
      unsaved: this.unsaved,
      canUndo: this.history.past.length > 0,
      canRedo: this.history.future.length > 0,
    };
  }

  private emit(textureChanged = false): void {
    if (textureChanged) this.version++;
    this.snapshot = this.makeSnapshot();
    const size = this.texture ? `${this.texture.width}x${this.texture.height}` : null;
    if (size !== this.reportedSize) {
      this.reportedSize = size;
      this.deps.onSizeChange(this.texture ? { width: this.texture.width, height: this.texture.height } : null);
    }
    for (const listener of this.listeners) listener();
  }

  get document(): EditorDocument | null {
    return this.doc;
  }

  get currentTexture(): Texture | null {
    return this.texture;
  }

  // ---- settings of the editor ----

  setTool(tool: SkinTool): void {
    if (this.tool === tool) return;
    this.tool = tool;
    this.emit();
  }

  setColor(color: string): void {
    const value = color.toLowerCase();
    if (this.color === value) return;
    this.color = value;
    this.emit();
  }

  setBrushSize(size: number): void {
    const value = Math.max(1, Math.min(4, Math.round(size)));
    if (this.brushSize === value) return;
    this.brushSize = value;
    this.emit();
  }

  setModelType(modelType: ModelType): void {
    if (this.modelType === modelType) return;
    this.modelType = modelType;
    this.emit();
  }

  setHistoryLimit(limit: number): void {
    this.history.limit = limit;
    this.history.set(this.history.past, this.history.future);
    this.emit();
  }

  markSaved(): void {
    if (!this.unsaved) return;
    this.unsaved = false;
    this.emit();
  }

  // ---- documents ----

  async open(doc: EditorDocument | null): Promise<void> {
    const generation = ++this.generation;
    this.cancelAutosave();
    this.autosaveOn = false;
    this.stroke = idleStroke();
    this.unsaved = false;
    this.doc = doc;
    this.texture = null;
    this.loadFailed = false;
    this.history.set([], []);
    if (doc) this.modelType = doc.modelType;
    this.deps.onDocumentOpened();
    this.emit(true);
    if (!doc) return;

    let loaded: Texture;
    try {
      loaded = convertLegacySkin(await this.deps.loadTexture(this.deps.skinUrl(doc.path)));
    } catch (error) {
      if (generation !== this.generation) return;
      // Nothing to edit, and nothing of the previous document left to save under this one.
      this.loadFailed = true;
      this.emit(true);
      this.deps.log('Failed to load skin:', error);
      return;
    }
    if (generation !== this.generation) return;
    this.texture = loaded;
    this.history.set([], []);
    this.unsaved = false;
    this.autosaveOn = true;
    this.emit(true);

    try {
      const session = (await this.deps.getSession(doc.id)) as {
        history?: unknown[];
        redoStack?: unknown[];
        autosaveData?: unknown;
      } | null;
      if (generation !== this.generation || !session) return;
      const frames = (list: unknown) => (Array.isArray(list) ? list.filter(isValidFrame).map(frameToTexture) : []);
      const past = frames(session.history);
      const future = frames(session.redoStack);
      const hasAutosave = session.autosaveData !== undefined && session.autosaveData !== null;
      let restored: Texture | null = null;
      if (hasAutosave) restored = convertLegacySkin(await this.deps.loadTextureFromBytes(autosaveBytes(session.autosaveData)));
      if (generation !== this.generation) return;
      if (restored) this.texture = restored;
      this.history.set(past, future);
      this.unsaved = hasAutosave;
      this.emit(true);
      if (hasAutosave) this.deps.onRecovered();
    } catch (error) {
      if (generation === this.generation) this.deps.log('Failed to restore skin editor session:', error);
    }
  }

  // Replaces the document's entry (same skin, new details) without loading it again.
  updateDocument(doc: EditorDocument): void {
    this.doc = doc;
  }

  dispose(): void {
    this.generation++;
    this.cancelAutosave();
    this.autosaveOn = false;
    this.listeners.clear();
  }

  // ---- painting ----

  private toolOptions(clip: ToolOptions['clip'] = null): ToolOptions {
    return { tool: this.tool, color: this.color, brushSize: this.brushSize, clip };
  }

  private afterApply(result: { changed: boolean; picked?: string }): void {
    if (result.changed) {
      this.stroke.changed = true;
      this.emit(true);
    }
    if (result.picked) {
      this.setColor(result.picked);
      this.deps.onColorPicked(result.picked);
    }
  }

  private begin(pixel: Point, pointer: number | null): void {
    if (!this.texture) return;
    this.stroke = { active: true, pointer, last: pixel, snapshot: cloneTexture(this.texture), changed: false };
  }

  private strokeContinues(): boolean {
    return this.tool === 'pencil' || this.tool === 'eraser';
  }

  // Primary button down on the 2D canvas.
  beginStroke(px: number, py: number, pointer: number | null = null): void {
    if (!this.texture) return;
    const pixel = { x: px, y: py };
    this.begin(pixel, pointer);
    this.afterApply(applyTool(this.texture, px, py, this.toolOptions()));
    if (!this.strokeContinues()) this.endStroke();
  }

  moveStroke(px: number, py: number, pointer: number | null = null): void {
    const stroke = this.stroke;
    if (!this.texture || !stroke.active || !stroke.last || (stroke.pointer !== null && pointer !== null && stroke.pointer !== pointer)) return;
    const next = { x: px, y: py };
    this.afterApply(paintLine(this.texture, stroke.last, next, this.toolOptions()));
    stroke.last = next;
  }

  endStroke(): void {
    const { snapshot, changed } = this.stroke;
    this.stroke = idleStroke();
    if (snapshot && changed) {
      this.history.record(snapshot);
      this.unsaved = true;
      this.emit();
      this.scheduleAutosave();
    }
  }

  private pixelOf(point: { u: number; v: number }): { pixel: Point; region: SkinRegion | null } {
    const tex = this.texture!;
    const x = Math.min(tex.width - 1, Math.floor(point.u * tex.width));
    const y = Math.min(tex.height - 1, Math.floor((1 - point.v) * tex.height));
    return { pixel: { x, y }, region: findSkinRegion(x, y, tex.width, tex.height, this.modelType) };
  }

  // Painting on the 3D model: texture points with v upwards, clipped to the face under the pointer.
  paintAtTexture(point: { u: number; v: number } | null, phase: 'down' | 'move' | 'up'): void {
    if (phase === 'up') {
      this.endStroke();
      return;
    }
    if (!point) {
      if (phase === 'down') this.stroke = idleStroke();
      return;
    }
    if (!this.texture) return;
    const { pixel, region } = this.pixelOf(point);
    const clip = region?.rect ?? null;
    if (phase === 'down') {
      this.begin(pixel, null);
      this.afterApply(applyTool(this.texture, pixel.x, pixel.y, this.toolOptions(clip)));
      if (!this.strokeContinues()) this.endStroke();
      return;
    }
    const stroke = this.stroke;
    if (!stroke.active || !stroke.last) return;
    const tex = this.texture;
    const lastRegion = findSkinRegion(stroke.last.x, stroke.last.y, tex.width, tex.height, this.modelType);
    // Never a line across the seam between two faces.
    if (sameFace(lastRegion, region) || (lastRegion === null && region === null)) {
      this.afterApply(paintLine(tex, stroke.last, pixel, this.toolOptions(clip)));
    } else {
      this.afterApply(applyTool(tex, pixel.x, pixel.y, this.toolOptions(clip)));
    }
    stroke.last = pixel;
  }

  undo(): void {
    if (!this.texture) return;
    const previous = this.history.undo(this.texture);
    if (!previous) return;
    this.texture = previous;
    this.unsaved = true;
    this.emit(true);
    this.scheduleAutosave();
  }

  redo(): void {
    if (!this.texture) return;
    const next = this.history.redo(this.texture);
    if (!next) return;
    this.texture = next;
    this.unsaved = true;
    this.emit(true);
    this.scheduleAutosave();
  }

  encodePng(): Promise<Uint8Array> {
    return this.deps.encodePng(this.texture);
  }

  // ---- sessions ----

  // Session writes go one after another, in the order they were asked for: the backend may run
  // two requests at once, and a discard must not be overtaken by an autosave sent before it.
  private sessionWrites: Promise<unknown> = Promise.resolve();

  private writeSession(input: EditorSessionInput): Promise<unknown> {
    const write = this.sessionWrites.then(() => this.deps.saveSession(input));
    this.sessionWrites = write.catch(() => undefined);
    return write;
  }

  private cancelAutosave(): void {
    if (this.timer !== null) this.deps.clearTimer(this.timer);
    this.timer = null;
  }

  private scheduleAutosave(): void {
    if (!this.autosaveOn || !this.doc) return;
    this.cancelAutosave();
    const doc = this.doc;
    const generation = this.generation;
    const past = this.history.past;
    const future = this.history.future;
    this.timer = this.deps.setTimer(() => {
      this.timer = null;
      if (!this.autosaveOn || generation !== this.generation) return;
      void (async () => {
        try {
          const autosaveData = await this.deps.encodePng(this.texture);
          // A discard or another document while the image was encoded: this autosave is stale.
          if (!this.autosaveOn || generation !== this.generation) return;
          await this.writeSession({
            skinId: doc.id,
            skinName: doc.name,
            skinPath: doc.path,
            modelType: this.modelType,
            autosaveData,
            history: past.map(textureToFrame),
            redoStack: future.map(textureToFrame),
          });
        } catch (error) {
          this.deps.log('Failed to autosave skin editor session:', error);
        }
      })();
    }, this.deps.autosaveDelayMs());
  }

  // After a save the saved entry is the document. Its texture is the one being edited, so it is
  // not loaded again (until such a load ended nothing could be saved or painted), and the undo
  // history follows the skin to the id it was saved under.
  async adoptSavedEntry(entry: EditorDocument): Promise<void> {
    this.doc = entry;
    this.cancelAutosave();
    try {
      await this.writeSession({
        skinId: entry.id,
        skinName: entry.name,
        skinPath: entry.path,
        modelType: entry.modelType,
        autosaveData: null,
        history: this.history.past.map(textureToFrame),
        redoStack: this.history.future.map(textureToFrame),
      });
    } catch (error) {
      this.deps.log('Failed to autosave skin editor session:', error);
    }
  }

  // Discarding the changes: an empty session; on failure autosave resumes and the caller hears of it.
  async discardSession(): Promise<void> {
    const doc = this.doc;
    this.cancelAutosave();
    this.autosaveOn = false;
    if (!doc) return;
    try {
      await this.writeSession({
        skinId: doc.id,
        skinName: doc.name,
        skinPath: doc.path,
        modelType: this.modelType,
        autosaveData: null,
        history: [],
        redoStack: [],
      });
    } catch (error) {
      this.autosaveOn = true;
      throw error;
    }
  }
}
