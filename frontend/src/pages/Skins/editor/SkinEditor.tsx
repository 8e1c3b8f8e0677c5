// The skin editor's workspace: tool bar, the 2D layout (zoomable texture canvas beside a live 3D
// preview) and the 3D layout (painting on the model beside a small texture view), the readout
// and the keyboard shortcuts.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from 'react';
import { useTranslation } from 'react-i18next';

import { ColorPicker } from '../../../components/ColorPicker';
import { Icon } from '../../../components/Icon';
import { SelectDropdown } from '../../../components/SelectDropdown';
import { ToggleSwitch } from '../../../components/ToggleSwitch';
import type { AddToast } from '../../../stores/toasts';
import { gridLineColor, skinEditorPreferences, useSkinEditorPreferences, type SkinEditorPreferences } from '../../../stores/skinEditorPreferences';
import { SkinViewer3D, type ViewControls } from '../viewer/SkinViewer3D';
import type { Highlight, PaintLayer, TexturePoint } from '../viewer/scene';
import { DEFAULT_ZOOM } from '../viewer/cameraMath';
import { textureCanvas, textureDataUrl } from './canvasImage';
import type { EditorSnapshot, SkinEditorController } from './controller';
import { SKIN_PARTS, brushPixels, brushSquare, findSkinRegion, intersectRects, type SkinPart, type SkinRegion, type SkinTool, type Texture } from './core';
import { CURSOR_HOTSPOT, CURSOR_SIZE, toolCursorImage } from './cursors';

export const MIN_ZOOM_2D = 2;
export const MAX_ZOOM_2D = 24;
export const DEFAULT_ZOOM_2D = 6;
// Room left around the texture when it is fitted into the view.
const FIT_PADDING_PX = 24;
const BACKGROUNDS: Record<string, string> = { dark: '#000000', light: '#f2f4f8', transparent: 'transparent' };
const CHECKER: Record<string, [string, string]> = { light: ['#ffffff', '#cccccc'], dark: ['#2a2a2a', '#1a1a1a'] };
const TOOLS: ReadonlyArray<[SkinTool, string, string]> = [
  ['pencil', 'KeyP', 'brush'],
  ['eraser', 'KeyE', 'x'],
  ['fill', 'KeyG', 'palette'],
  ['picker', 'KeyI', 'edit'],
];
const PART_KEYS: Record<SkinPart, string> = {
  head: 'head',
  body: 'body',
  rightArm: 'rightArm',
  leftArm: 'leftArm',
  rightLeg: 'rightLeg',
  leftLeg: 'leftLeg',
};

// Each refresh is a user-timing measure (read by the refresh benchmark); old ones are dropped.
const REFRESH_MEASURE = 'skin-texture-refresh';
let refreshMeasures = 0;
function recordRefresh(started: number): void {
  if (typeof performance === 'undefined' || typeof performance.measure !== 'function') return;
  if (++refreshMeasures > 1000) {
    performance.clearMeasures(REFRESH_MEASURE);
    refreshMeasures = 1;
  }
  performance.measure(REFRESH_MEASURE, { start: started, end: performance.now() });
}

export interface Hovered {
  x: number;
  y: number;
  source: '2d' | '3d';
}

type Layout = '2d' | '3d';

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));
const isTextTarget = (target: EventTarget | null) => {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  const tag = el.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || tag === 'select' || el.isContentEditable;
};
const isButtonLike = (target: EventTarget | null) => {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  const tag = el.tagName.toLowerCase();
  return tag === 'button' || tag === 'a' || tag === 'select' || el.getAttribute('role') === 'button';
};

export function regionText(region: SkinRegion | null, t: (key: string) => string): string {
  if (!region) return t('skins.editor.region.unused');
  return [t(`skins.editor.bodyParts.${PART_KEYS[region.part]}`), t(`skins.editor.region.face.${region.face}`), t(`skins.editor.region.layer.${region.layer}`)].join(' · ');
}

export function highlightFor(hovered: Hovered | null, tex: Texture | null, tool: SkinTool, brushSize: number, modelType: 'classic' | 'slim'): Highlight | null {
  if (!hovered || !tex) return null;
  const region = findSkinRegion(hovered.x, hovered.y, tex.width, tex.height, modelType);
  if (!region) return null;
  const brush = tool === 'pencil' || tool === 'eraser' ? brushSquare(hovered.x, hovered.y, brushSize) : { x: hovered.x, y: hovered.y, width: 1, height: 1 };
  const rect = intersectRects(brush, region.rect);
  return rect ? { region, rect, textureWidth: tex.width, textureHeight: tex.height } : null;
}

export interface SkinEditorProps {
  controller: SkinEditorController;
  snapshot: EditorSnapshot;
  documentKey: string;
  recentColors: readonly string[];
  onAddRecentColor: (color: string) => void;
  onSave: () => void;
  onSaveAs: () => void;
  saving: boolean;
  fileMenu: ReactNode;
  // Whether the editor is the visible tab (keys act only then).
  isActive: () => boolean;
  addToast: AddToast;
}

export function SkinEditor(props: SkinEditorProps) {
  const { controller, snapshot, documentKey, recentColors, onAddRecentColor, onSave, onSaveAs, saving, fileMenu, isActive, addToast } = props;
  const { t } = useTranslation();
  const prefs = useSkinEditorPreferences();
  const [layout, setLayout] = useState<Layout>(prefs.defaultView);
  const [zoom2d, setZoom2d] = useState(DEFAULT_ZOOM_2D);
  const [zoom3d, setZoom3d] = useState(DEFAULT_ZOOM);
  const [paintLayer, setPaintLayer] = useState<PaintLayer>('auto');
  const [visibleParts, setVisibleParts] = useState<Record<SkinPart, boolean>>(() => Object.fromEntries(SKIN_PARTS.map((p) => [p, true])) as Record<SkinPart, boolean>);
  const [hovered, setHovered] = useState<Hovered | null>(null);
  const [previewImage, setPreviewImage] = useState<string | null>(null);
  const [spaceHeld, setSpaceHeld] = useState(false);
  const [panning, setPanning] = useState(false);
  const [previewControls, setPreviewControls] = useState<ViewControls | null>(null);
  const [paintControls, setPaintControls] = useState<ViewControls | null>(null);
  const tex = snapshot.texture;
  const W = tex?.width ?? 64;
  const H = tex?.height ?? 64;

  // The layout follows the preference once it has loaded.
  const layoutChosen = useRef(false);
  useEffect(() => {
    if (!layoutChosen.current) setLayout(prefs.defaultView);
  }, [prefs.defaultView]);

  const savePreference = useCallback(
    <P extends keyof SkinEditorPreferences>(key: P, value: SkinEditorPreferences[P]) => {
      skinEditorPreferences.set(key, value).catch(() => addToast('error', t('settings.skinEditor.saveFailed')));
    },
    [addToast, t],
  );

  const chooseLayout = (next: Layout) => {
    layoutChosen.current = true;
    setLayout(next);
    setHovered(null);
    savePreference('defaultView', next);
  };

  // ---- refresh: visible canvas and preview image ----
  const canvas2dRef = useRef<HTMLCanvasElement>(null);
  const canvasSideRef = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const target = layout === '2d' ? canvas2dRef.current : canvasSideRef.current;
    if (!tex) {
      setPreviewImage(null);
      return;
    }
    const started = performance.now();
    if (target) {
      target.width = tex.width;
      target.height = tex.height;
      const ctx = target.getContext('2d');
      if (ctx) {
        const [a, b] = CHECKER[prefs.canvasTheme] ?? CHECKER.light;
        for (let y = 0; y < tex.height; y++) {
          for (let x = 0; x < tex.width; x++) {
            ctx.fillStyle = (x + y) % 2 === 0 ? a : b;
            ctx.fillRect(x, y, 1, 1);
          }
        }
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(textureCanvas(tex), 0, 0);
      }
    }
    setPreviewImage(textureDataUrl(tex));
    recordRefresh(started);
  }, [tex, snapshot.version, layout, prefs.canvasTheme]);

  // ---- 2D view geometry ----
  const scrollRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const gridRef = useRef<HTMLCanvasElement>(null);
  const brushRef = useRef<HTMLCanvasElement>(null);
  const cursorRef = useRef<HTMLImageElement>(null);
  const [margin, setMargin] = useState({ x: 0, y: 0 });
  const [bars, setBars] = useState({ showX: false, showY: false, xSize: 100, xOffset: 0, ySize: 100, yOffset: 0 });
  const pendingScroll = useRef<{ left: number; top: number } | null>(null);
  const centreNext = useRef(true);
  // Whether the view shows the fitted texture: a resize then fits it again. Zooming ends it.
  const fitted = useRef(true);
  // Bumped by a re-fit, so that one that keeps the zoom still renders and centres.
  const [, setRefits] = useState(0);
  const dpr = typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1;
  const stageW = W * zoom2d;
  const stageH = H * zoom2d;
  const deviceW = Math.max(1, Math.round(stageW * dpr));
  const deviceH = Math.max(1, Math.round(stageH * dpr));
  const lineWidth = Math.max(1, Math.round(dpr));

  // The default zoom, or less when the whole texture would not fit into the view.
  const fitZoom = useCallback(() => {
    const scroll = scrollRef.current;
    if (!scroll || scroll.clientWidth === 0) return DEFAULT_ZOOM_2D;
    const room = Math.floor(Math.min((scroll.clientWidth - FIT_PADDING_PX) / W, (scroll.clientHeight - FIT_PADDING_PX) / H));
    return clamp(room, MIN_ZOOM_2D, DEFAULT_ZOOM_2D);
  }, [W, H]);
  const refit = useCallback(() => {
    fitted.current = true;
    centreNext.current = true;
    pendingScroll.current = null;
    setZoom2d(fitZoom());
    setRefits((n) => n + 1);
  }, [fitZoom]);
  const refitRef = useRef(refit);
  refitRef.current = refit;
  // The zoom and margins of the last render, for keeping the middle in place across a resize.
  const geometry = useRef({ zoom: zoom2d, margin: { x: 0, y: 0 }, width: 0, height: 0 });

  const centre = useCallback(() => {
    const scroll = scrollRef.current;
    if (!scroll) return;
    scroll.scrollLeft = Math.max(0, margin.x + stageW / 2 - scroll.clientWidth / 2);
    scroll.scrollTop = Math.max(0, margin.y + stageH / 2 - scroll.clientHeight / 2);
  }, [margin, stageW, stageH]);

  // Margins: half the visible area, so any pixel can be scrolled to the middle.
  useLayoutEffect(() => {
    if (layout !== '2d') return;
    const scroll = scrollRef.current;
    if (!scroll) return;
    let sized = false;
    const measure = () => {
      const next = { x: Math.round(scroll.clientWidth / 2), y: Math.round(scroll.clientHeight / 2) };
      const before = geometry.current;
      const resized = sized && (before.width !== scroll.clientWidth || before.height !== scroll.clientHeight);
      setMargin((m) => (m.x === next.x && m.y === next.y ? m : next));
      if (!sized && scroll.clientWidth > 0) {
        sized = true;
        if (fitted.current) refitRef.current();
        else centreNext.current = true;
      } else if (resized && fitted.current) {
        refitRef.current();
      } else if (resized) {
        // Zoomed by hand: the point in the middle of the view stays there.
        const contentX = (scroll.scrollLeft + before.width / 2 - before.margin.x) / before.zoom;
        const contentY = (scroll.scrollTop + before.height / 2 - before.margin.y) / before.zoom;
        pendingScroll.current = { left: next.x + contentX * before.zoom - scroll.clientWidth / 2, top: next.y + contentY * before.zoom - scroll.clientHeight / 2 };
      }
      geometry.current = { ...geometry.current, width: scroll.clientWidth, height: scroll.clientHeight };
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(scroll);
    return () => observer.disconnect();
  }, [layout]);

  // Fit and centre a new document, a new texture size and on entering the 2D layout.
  useEffect(() => {
    refitRef.current();
  }, [documentKey, W, H, layout]);

  useLayoutEffect(() => {
    const scroll = scrollRef.current;
    if (!scroll || layout !== '2d') return;
    if (pendingScroll.current) {
      scroll.scrollLeft = pendingScroll.current.left;
      scroll.scrollTop = pendingScroll.current.top;
      pendingScroll.current = null;
    } else if (centreNext.current && scroll.clientWidth > 0) {
      centreNext.current = false;
      centre();
    }
    geometry.current = { zoom: zoom2d, margin, width: scroll.clientWidth, height: scroll.clientHeight };
    updateBars();
  });

  const updateBars = () => {
    const scroll = scrollRef.current;
    if (!scroll) return;
    const rangeX = scroll.scrollWidth - scroll.clientWidth;
    const rangeY = scroll.scrollHeight - scroll.clientHeight;
    const xSize = clamp((scroll.clientWidth / Math.max(1, scroll.scrollWidth)) * 100, 10, 100);
    const ySize = clamp((scroll.clientHeight / Math.max(1, scroll.scrollHeight)) * 100, 10, 100);
    const next = {
      showX: rangeX > 0.5,
      showY: rangeY > 0.5,
      xSize,
      xOffset: rangeX > 0 ? (scroll.scrollLeft / rangeX) * (100 - xSize) : 0,
      ySize,
      yOffset: rangeY > 0 ? (scroll.scrollTop / rangeY) * (100 - ySize) : 0,
    };
    setBars((b) =>
      b.showX === next.showX &&
      b.showY === next.showY &&
      Math.abs(b.xSize - next.xSize) < 0.1 &&
      Math.abs(b.xOffset - next.xOffset) < 0.1 &&
      Math.abs(b.ySize - next.ySize) < 0.1 &&
      Math.abs(b.yOffset - next.yOffset) < 0.1
        ? b
        : next,
    );
  };

  useEffect(() => {
    const onResize = () => updateBars();
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  });

  // Zoom keeping one point fixed: the pointer (wheel) or the middle of the view.
  const zoomTo = useCallback(
    (next: number, anchor?: { x: number; y: number }) => {
      const value = clamp(next, MIN_ZOOM_2D, MAX_ZOOM_2D);
      const scroll = scrollRef.current;
      if (value === zoom2d) return;
      fitted.current = false;
      if (scroll) {
        const a = anchor ?? { x: scroll.clientWidth / 2, y: scroll.clientHeight / 2 };
        const contentX = (scroll.scrollLeft + a.x - margin.x) / zoom2d;
        const contentY = (scroll.scrollTop + a.y - margin.y) / zoom2d;
        pendingScroll.current = { left: margin.x + contentX * value - a.x, top: margin.y + contentY * value - a.y };
      }
      setZoom2d(value);
    },
    [zoom2d, margin],
  );
  const resetZoom2d = () => refit();

  useEffect(() => {
    const scroll = scrollRef.current;
    if (!scroll || layout !== '2d') return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const rect = scroll.getBoundingClientRect();
      zoomTo(zoom2d + (event.deltaY > 0 ? -1 : 1), { x: event.clientX - rect.left, y: event.clientY - rect.top });
    };
    scroll.addEventListener('wheel', onWheel, { passive: false });
    return () => scroll.removeEventListener('wheel', onWheel);
  }, [layout, zoom2d, zoomTo]);

  // ---- pixel grid ----
  useLayoutEffect(() => {
    const canvas = gridRef.current;
    if (!canvas || !prefs.showGrid || layout !== '2d') return;
    canvas.width = deviceW;
    canvas.height = deviceH;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.clearRect(0, 0, deviceW, deviceH);
    ctx.fillStyle = gridLineColor(prefs.gridColor, prefs.gridStyle);
    for (let i = 1; i < W; i++) ctx.fillRect(clamp(Math.ceil((i * deviceW) / W - 0.5), 0, deviceW), 0, lineWidth, deviceH);
    for (let j = 1; j < H; j++) ctx.fillRect(0, clamp(Math.ceil((j * deviceH) / H - 0.5), 0, deviceH), deviceW, lineWidth);
  }, [deviceW, deviceH, W, H, lineWidth, prefs.showGrid, prefs.gridColor, prefs.gridStyle, layout]);

  // ---- brush preview ----
  const lastBrushRect = useRef<{ x: number; y: number; w: number; h: number } | null>(null);
  const clearBrush = () => {
    const ctx = brushRef.current?.getContext('2d');
    const last = lastBrushRect.current;
    if (ctx && last) ctx.clearRect(last.x, last.y, last.w, last.h);
    lastBrushRect.current = null;
  };
  const drawBrush = (px: number, py: number) => {
    clearBrush();
    const canvas = brushRef.current;
    if (!canvas || (snapshot.tool !== 'pencil' && snapshot.tool !== 'eraser') || spaceHeld || panning) return;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    const cellW = deviceW / W;
    const cellH = deviceH / H;
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    ctx.lineWidth = lineWidth;
    for (const p of brushPixels(px, py, snapshot.brushSize)) {
      if (p.x < 0 || p.y < 0 || p.x >= W || p.y >= H) continue;
      const x = Math.round(p.x * cellW);
      const y = Math.round(p.y * cellH);
      const w = Math.round((p.x + 1) * cellW) - x;
      const h = Math.round((p.y + 1) * cellH) - y;
      ctx.fillStyle = snapshot.tool === 'pencil' ? 'rgba(255,255,255,0.18)' : 'rgba(255,255,255,0.1)';
      ctx.fillRect(x, y, w, h);
      ctx.strokeStyle = 'rgba(0,0,0,0.95)';
      ctx.strokeRect(x + lineWidth / 2, y + lineWidth / 2, w - lineWidth, h - lineWidth);
      if (w >= 5 * lineWidth) {
        ctx.strokeStyle = 'rgba(255,255,255,0.95)';
        ctx.strokeRect(x + lineWidth * 1.5, y + lineWidth * 1.5, w - 3 * lineWidth, h - 3 * lineWidth);
      }
      minX = Math.min(minX, x);
      minY = Math.min(minY, y);
      maxX = Math.max(maxX, x + w);
      maxY = Math.max(maxY, y + h);
    }
    if (minX !== Infinity) lastBrushRect.current = { x: minX - 1, y: minY - 1, w: maxX - minX + 2, h: maxY - minY + 2 };
  };
  useLayoutEffect(() => {
    const canvas = brushRef.current;
    if (!canvas) return;
    canvas.width = deviceW;
    canvas.height = deviceH;
    lastBrushRect.current = null;
  }, [deviceW, deviceH, layout]);

  // ---- pointer on the 2D canvas ----
  const panStart = useRef<{ pointer: number; x: number; y: number; left: number; top: number } | null>(null);
  const strokePointer = useRef<number | null>(null);

  const pixelAt = (event: { clientX: number; clientY: number }) => {
    const rect = stageRef.current!.getBoundingClientRect();
    const x = clamp(((event.clientX - rect.left) / rect.width) * W, 0, W - 0.0001);
    const y = clamp(((event.clientY - rect.top) / rect.height) * H, 0, H - 0.0001);
    return { x: Math.floor(x), y: Math.floor(y) };
  };

  const startPan = (event: ReactPointerEvent<HTMLElement>) => {
    const scroll = scrollRef.current;
    if (!scroll) return;
    panStart.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, left: scroll.scrollLeft, top: scroll.scrollTop };
    setPanning(true);
    clearBrush();
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // The pointer may be gone already.
    }
  };

  const onStagePointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (event.button === 2 || (event.button === 0 && spaceHeld) || event.button === 1) {
      event.preventDefault();
      startPan(event);
      return;
    }
    if (event.button !== 0 || !tex) return;
    const p = pixelAt(event);
    strokePointer.current = event.pointerId;
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // As above.
    }
    controller.beginStroke(p.x, p.y, event.pointerId);
  };

  const moveCursorIcon = (event: { clientX: number; clientY: number } | null) => {
    const icon = cursorRef.current;
    const stage = stageRef.current;
    if (!icon || !stage) return;
    if (!event) {
      icon.style.display = 'none';
      return;
    }
    const rect = stage.getBoundingClientRect();
    icon.style.display = 'block';
    icon.style.transform = `translate(${event.clientX - rect.left - CURSOR_HOTSPOT.x}px, ${event.clientY - rect.top - CURSOR_HOTSPOT.y}px)`;
  };

  const onStagePointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const pan = panStart.current;
    if (pan && pan.pointer === event.pointerId) {
      const scroll = scrollRef.current;
      if (scroll) {
        scroll.scrollLeft = pan.left - (event.clientX - pan.x);
        scroll.scrollTop = pan.top - (event.clientY - pan.y);
      }
      return;
    }
    if (!tex) return;
    const p = pixelAt(event);
    drawBrush(p.x, p.y);
    setHovered((h) => (h && h.x === p.x && h.y === p.y && h.source === '2d' ? h : { x: p.x, y: p.y, source: '2d' }));
    if (cursorImage && !spaceHeld) moveCursorIcon(event);
    if (strokePointer.current === event.pointerId) controller.moveStroke(p.x, p.y, event.pointerId);
  };

  const endPointer = (event: ReactPointerEvent<HTMLElement>) => {
    if (panStart.current && panStart.current.pointer === event.pointerId) {
      panStart.current = null;
      setPanning(false);
    }
    if (strokePointer.current === event.pointerId) {
      strokePointer.current = null;
      controller.endStroke();
    }
    if (tex && stageRef.current && event.currentTarget === stageRef.current) {
      const p = pixelAt(event);
      drawBrush(p.x, p.y);
    }
  };

  const onStageLeave = () => {
    clearBrush();
    moveCursorIcon(null);
    setHovered((h) => (h?.source === '2d' ? null : h));
  };

  const onScrollPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button === 0 || event.button === 1 || event.button === 2) {
      event.preventDefault();
      startPan(event);
    }
  };
  const onScrollPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const pan = panStart.current;
    if (!pan || pan.pointer !== event.pointerId) return;
    const scroll = scrollRef.current;
    if (!scroll) return;
    scroll.scrollLeft = pan.left - (event.clientX - pan.x);
    scroll.scrollTop = pan.top - (event.clientY - pan.y);
  };

  // Overlay scroll bar thumbs.
  const dragThumb = (axis: 'x' | 'y') => (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.stopPropagation();
    const scroll = scrollRef.current;
    const track = event.currentTarget.parentElement;
    if (!scroll || !track) return;
    const start = axis === 'x' ? event.clientX : event.clientY;
    const startScroll = axis === 'x' ? scroll.scrollLeft : scroll.scrollTop;
    const range = axis === 'x' ? scroll.scrollWidth - scroll.clientWidth : scroll.scrollHeight - scroll.clientHeight;
    const trackLength = axis === 'x' ? track.clientWidth : track.clientHeight;
    const thumbLength = Math.max(24, (trackLength * (axis === 'x' ? bars.xSize : bars.ySize)) / 100);
    const factor = range / Math.max(1, trackLength - thumbLength);
    const target = event.currentTarget;
    target.setPointerCapture?.(event.pointerId);
    const move = (e: PointerEvent) => {
      const delta = (axis === 'x' ? e.clientX : e.clientY) - start;
      if (axis === 'x') scroll.scrollLeft = startScroll + delta * factor;
      else scroll.scrollTop = startScroll + delta * factor;
    };
    const up = () => {
      target.removeEventListener('pointermove', move);
      target.removeEventListener('pointerup', up);
      target.removeEventListener('pointercancel', up);
    };
    target.addEventListener('pointermove', move);
    target.addEventListener('pointerup', up);
    target.addEventListener('pointercancel', up);
  };

  // ---- keyboard ----
  const latest = useRef({ zoom2d, zoomTo, onSave, onSaveAs, snapshot, isActive, hovered });
  latest.current = { zoom2d, zoomTo, onSave, onSaveAs, snapshot, isActive, hovered };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const now = latest.current;
      if (!now.isActive() || isTextTarget(event.target) || document.querySelector('.modal-overlay')) return;
      const mod = event.ctrlKey || event.metaKey;
      const code = event.code;
      if (code === 'Space' && !mod) {
        if (isButtonLike(event.target)) return;
        event.preventDefault();
        if (!event.repeat) {
          setSpaceHeld(true);
          clearBrush();
        }
        return;
      }
      if (mod && code === 'KeyS') {
        event.preventDefault();
        if (event.shiftKey) now.onSaveAs();
        else now.onSave();
        return;
      }
      if (mod && code === 'KeyZ') {
        event.preventDefault();
        if (event.shiftKey) controller.redo();
        else controller.undo();
        return;
      }
      if (mod && code === 'KeyY') {
        event.preventDefault();
        controller.redo();
        return;
      }
      if (event.altKey || mod) return;
      const tool = TOOLS.find(([, key]) => key === code);
      if (tool) {
        controller.setTool(tool[0]);
        return;
      }
      switch (code) {
        case 'BracketLeft':
          controller.setBrushSize(now.snapshot.brushSize - 1);
          return;
        case 'BracketRight':
          controller.setBrushSize(now.snapshot.brushSize + 1);
          return;
        case 'Minus':
        case 'NumpadSubtract':
          now.zoomTo(now.zoom2d - 1);
          return;
        case 'Equal':
        case 'NumpadAdd':
          now.zoomTo(now.zoom2d + 1);
          return;
        case 'Digit0':
          refitRef.current();
          return;
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code !== 'Space') return;
      setSpaceHeld(false);
      const h = latest.current.hovered;
      if (h?.source === '2d') drawBrush(h.x, h.y);
    };
    const onBlur = () => {
      controller.endStroke();
      strokePointer.current = null;
      panStart.current = null;
      setPanning(false);
      setSpaceHeld(false);
      clearBrush();
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      window.removeEventListener('blur', onBlur);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [controller]);

  // ---- 3D hover, highlight, readout ----
  const onHover3d = useCallback(
    (point: TexturePoint | null) => {
      if (!point) {
        setHovered((h) => (h?.source === '3d' ? null : h));
        return;
      }
      const x = Math.min(W - 1, Math.floor(point.u * W));
      const y = Math.min(H - 1, Math.floor((1 - point.v) * H));
      setHovered((h) => (h && h.x === x && h.y === y && h.source === '3d' ? h : { x, y, source: '3d' }));
    },
    [W, H],
  );
  const highlight = useMemo(
    () => highlightFor(hovered, tex, snapshot.tool, snapshot.brushSize, snapshot.modelType),
    [hovered, tex, snapshot.tool, snapshot.brushSize, snapshot.modelType],
  );
  const onTexturePointer = useCallback((point: TexturePoint | null, phase: 'down' | 'move' | 'up') => controller.paintAtTexture(point, phase), [controller]);

  const zoomPercent = layout === '2d' ? Math.round((zoom2d / DEFAULT_ZOOM_2D) * 100) : Math.round((zoom3d / DEFAULT_ZOOM) * 100);
  const hoveredRegion = hovered && tex ? findSkinRegion(hovered.x, hovered.y, tex.width, tex.height, snapshot.modelType) : null;
  const readoutText = hovered ? `${regionText(hoveredRegion, t)} ${hovered.x}, ${hovered.y} · ${zoomPercent}%` : `${zoomPercent}%`;
  const readout = (
    <div className="skin-editor__readout" aria-live="polite" title={readoutText}>
      {readoutText}
    </div>
  );

  const cursorImage = toolCursorImage(snapshot.tool);
  const background = BACKGROUNDS[prefs.previewBackground] ?? 'transparent';
  const areaStyle: CSSProperties = background === 'transparent' ? {} : { background };
  const stageCursor = panning ? 'grabbing' : spaceHeld ? 'grab' : snapshot.tool === 'eraser' ? 'cell' : snapshot.tool === 'fill' ? 'default' : cursorImage ? 'none' : 'crosshair';
  const paintCursorIcon = cursorImage ? { image: cursorImage, size: CURSOR_SIZE, hotspotX: CURSOR_HOTSPOT.x, hotspotY: CURSOR_HOTSPOT.y } : null;
  const paintCursor = snapshot.tool === 'eraser' ? 'cell' : snapshot.tool === 'fill' ? 'default' : 'crosshair';

  const modelSelector = (
    <div className="skin-editor__segmented" role="group">
      {(['classic', 'slim'] as const).map((model) => (
        <button
          key={model}
          type="button"
          className={snapshot.modelType === model ? 'skin-editor__segment skin-editor__segment--active' : 'skin-editor__segment'}
          aria-pressed={snapshot.modelType === model}
          onClick={() => controller.setModelType(model)}
        >
          {t(model === 'classic' ? 'skins.viewer.modelSteve' : 'skins.viewer.modelAlex')}
        </button>
      ))}
    </div>
  );

  const zoomButtons3d = (controls: ViewControls | null, resetTitle: string) => (
    <div className="skin-editor__zoom">
      <button type="button" className="skin-editor__icon-btn" title={t('skins.editor.view.zoomOut')} aria-label={t('skins.editor.view.zoomOut')} onClick={() => controls?.zoomOut()}>
        −
      </button>
      <button type="button" className="skin-editor__icon-btn skin-editor__icon-btn--text" title={resetTitle} onClick={() => controls?.reset()}>
        {t('common.reset')}
      </button>
      <button type="button" className="skin-editor__icon-btn" title={t('skins.editor.view.zoomIn')} aria-label={t('skins.editor.view.zoomIn')} onClick={() => controls?.zoomIn()}>
        +
      </button>
    </div>
  );

  const hoverMarker = (source: 'any' | '3d') =>
    hovered && tex && (source === 'any' || hovered.source === '3d') ? (
      <div
        className="skin-editor__marker"
        style={{ left: `${(hovered.x / W) * 100}%`, top: `${(hovered.y / H) * 100}%`, width: `${100 / W}%`, height: `${100 / H}%` }}
      />
    ) : null;

  const allVisible = SKIN_PARTS.every((part) => visibleParts[part]);

  return (
    <div className="skin-editor">
      <div className="skin-editor__toolbar" role="toolbar">
        <div className="skin-editor__group">
          {fileMenu}
          <div className="skin-editor__segmented" role="group">
            {(['2d', '3d'] as const).map((value) => (
              <button
                key={value}
                type="button"
                className={layout === value ? 'skin-editor__segment skin-editor__segment--active' : 'skin-editor__segment'}
                aria-pressed={layout === value}
                onClick={() => chooseLayout(value)}
              >
                {t(value === '2d' ? 'skins.editor.view.view2d' : 'skins.editor.view.view3d')}
              </button>
            ))}
          </div>
        </div>
        <div className="skin-editor__group">
          {TOOLS.map(([tool, , icon]) => {
            const label = t(`skins.editor.tools.${tool}`);
            const title = `${label} (${t(`skins.editor.tools.${tool}Shortcut`)})`;
            return (
              <button
                key={tool}
                type="button"
                className={snapshot.tool === tool ? 'skin-editor__tool skin-editor__tool--active' : 'skin-editor__tool'}
                title={title}
                aria-label={label}
                aria-pressed={snapshot.tool === tool}
                onClick={() => controller.setTool(tool)}
              >
                <Icon name={icon as never} size={16} />
              </button>
            );
          })}
        </div>
        <div className="skin-editor__group">
          <ColorPicker value={snapshot.color} onChange={(color) => controller.setColor(color)} onCommit={onAddRecentColor} />
          {recentColors.length > 0 ? (
            <div className="skin-editor__recent-colors" role="group" aria-label={t('skins.editor.colors.recent')}>
              {recentColors.map((color) => (
                <button
                  key={color}
                  type="button"
                  className={color === snapshot.color ? 'skin-editor__recent-color skin-editor__recent-color--active' : 'skin-editor__recent-color'}
                  style={{ background: color }}
                  title={color}
                  aria-label={color}
                  onClick={() => controller.setColor(color)}
                />
              ))}
            </div>
          ) : null}
        </div>
        <div className="skin-editor__group skin-editor__brush" title={t('skins.editor.brushSizeValue', { size: snapshot.brushSize })}>
          <input
            type="range"
            min={1}
            max={4}
            step={1}
            value={snapshot.brushSize}
            aria-label={t('skins.editor.brushSizeValue', { size: snapshot.brushSize })}
            onChange={(event) => controller.setBrushSize(Number(event.target.value))}
          />
          <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
            <circle cx="10" cy="10" r={2 + 2 * snapshot.brushSize} fill="currentColor" />
          </svg>
        </div>
        <div className="skin-editor__group">
          <ToggleSwitch checked={prefs.showGrid} label={t('skins.editor.grid')} onChange={(event) => savePreference('showGrid', event.target.checked)} />
        </div>
        <div className="skin-editor__group">
          <button type="button" className="skin-editor__icon-btn" title={t('skins.editor.undo')} aria-label={t('skins.editor.undo')} disabled={!snapshot.canUndo} onClick={() => controller.undo()}>
            <Icon name="rotateCcw" size={16} />
          </button>
          <button type="button" className="skin-editor__icon-btn skin-editor__icon-btn--mirror" title={t('skins.editor.redo')} aria-label={t('skins.editor.redo')} disabled={!snapshot.canRedo} onClick={() => controller.redo()}>
            <Icon name="rotateCcw" size={16} />
          </button>
          <button type="button" className="btn btn--primary btn--sm" title={t('skins.editor.saveShortcut')} disabled={!snapshot.unsaved || saving} onClick={onSave}>
            {t('skins.editor.save')}
          </button>
        </div>
        <div className="skin-editor__group skin-editor__group--end">
          <SelectDropdown
            value={prefs.previewBackground}
            width="150px"
            menuAlign="right"
            ariaLabel={t('settings.skinEditor.previewBackground')}
            options={[
              { value: 'dark', label: t('skins.viewer.bgDark') },
              { value: 'light', label: t('skins.viewer.bgLight') },
              { value: 'transparent', label: t('skins.viewer.bgTransparent') },
            ]}
            onChange={(value) => savePreference('previewBackground', value as SkinEditorPreferences['previewBackground'])}
          />
        </div>
      </div>

      {layout === '2d' ? (
        <div className="skin-editor__body skin-editor__body--2d">
          <div className="skin-editor__panel skin-editor__canvas-panel">
            <div className="skin-editor__canvas-area" style={areaStyle}>
              <div
                ref={scrollRef}
                className="skin-editor__scroll"
                onPointerDown={onScrollPointerDown}
                onPointerMove={onScrollPointerMove}
                onPointerUp={endPointer}
                onPointerCancel={endPointer}
                onContextMenu={(event) => event.preventDefault()}
                onScroll={updateBars}
              >
                <div className="skin-editor__inner" style={{ width: stageW + 2 * margin.x, height: stageH + 2 * margin.y }}>
                  <div
                    ref={stageRef}
                    className="skin-editor__stage"
                    data-testid="skin-stage"
                    style={{ left: margin.x, top: margin.y, width: stageW, height: stageH, cursor: stageCursor }}
                    onPointerDown={onStagePointerDown}
                    onPointerMove={onStagePointerMove}
                    onPointerUp={endPointer}
                    onPointerCancel={endPointer}
                    onPointerLeave={onStageLeave}
                    onContextMenu={(event) => event.preventDefault()}
                  >
                    <canvas ref={canvas2dRef} className="skin-editor__texture" />
                    {prefs.showGrid ? <canvas ref={gridRef} className="skin-editor__overlay" style={{ width: stageW, height: stageH }} /> : null}
                    <canvas ref={brushRef} className="skin-editor__overlay" style={{ width: stageW, height: stageH }} />
                    {hoverMarker('3d')}
                    <img ref={cursorRef} className="skin-editor__cursor" alt="" aria-hidden="true" src={cursorImage ?? undefined} width={CURSOR_SIZE} height={CURSOR_SIZE} style={{ display: 'none' }} />
                  </div>
                </div>
              </div>
              {snapshot.loadFailed ? <div className="skin-editor__load-failed">{t('skins.viewer.failedLoad')}</div> : null}
              {bars.showX ? (
                <div className="skin-editor__bar skin-editor__bar--x">
                  <div className="skin-editor__thumb" style={{ width: `${bars.xSize}%`, left: `${bars.xOffset}%` }} onPointerDown={dragThumb('x')} />
                </div>
              ) : null}
              {bars.showY ? (
                <div className="skin-editor__bar skin-editor__bar--y">
                  <div className="skin-editor__thumb" style={{ height: `${bars.ySize}%`, top: `${bars.yOffset}%` }} onPointerDown={dragThumb('y')} />
                </div>
              ) : null}
            </div>
            <div className="skin-editor__footer">
              <div className="skin-editor__segmented" role="group" title={t('skins.editor.checkerboardTheme')}>
                {(['light', 'dark'] as const).map((theme) => (
                  <button
                    key={theme}
                    type="button"
                    className={prefs.canvasTheme === theme ? 'skin-editor__segment skin-editor__segment--active' : 'skin-editor__segment'}
                    aria-pressed={prefs.canvasTheme === theme}
                    onClick={() => savePreference('canvasTheme', theme)}
                  >
                    {t(theme === 'light' ? 'skins.editor.checkerboardLight' : 'skins.editor.checkerboardDark')}
                  </button>
                ))}
              </div>
              <div className="skin-editor__zoom">
                <button type="button" className="skin-editor__icon-btn" title={t('skins.editor.view.zoomOut')} aria-label={t('skins.editor.view.zoomOut')} disabled={zoom2d <= MIN_ZOOM_2D} onClick={() => zoomTo(zoom2d - 1)}>
                  −
                </button>
                <button type="button" className="skin-editor__icon-btn skin-editor__icon-btn--text" title={t('skins.editor.view.resetView')} onClick={resetZoom2d}>
                  {t('common.reset')}
                </button>
                <button type="button" className="skin-editor__icon-btn" title={t('skins.editor.view.zoomIn')} aria-label={t('skins.editor.view.zoomIn')} disabled={zoom2d >= MAX_ZOOM_2D} onClick={() => zoomTo(zoom2d + 1)}>
                  +
                </button>
              </div>
              {readout}
            </div>
          </div>
          <div className="skin-editor__panel skin-editor__preview-panel">
            <div className="skin-editor__preview-head">{modelSelector}</div>
            <div className="skin-editor__preview" style={areaStyle}>
              <SkinViewer3D
                skinUrl={previewImage}
                animation="idle"
                modelType={snapshot.modelType}
                background={background}
                visibleBodyParts={visibleParts}
                highlight={highlight}
                onTextureHover={onHover3d}
                onViewControls={setPreviewControls}
              />
            </div>
            <div className="skin-editor__footer">{zoomButtons3d(previewControls, t('skins.viewer.resetZoom'))}</div>
          </div>
        </div>
      ) : (
        <div className="skin-editor__body skin-editor__body--3d">
          <div className="skin-editor__panel skin-editor__paint-panel">
            <div className="skin-editor__preview-head">{modelSelector}</div>
            <div className="skin-editor__preview" style={areaStyle}>
              <SkinViewer3D
                skinUrl={previewImage}
                animation={null}
                modelType={snapshot.modelType}
                background={background}
                visibleBodyParts={visibleParts}
                enablePaint
                paintCursor={paintCursor}
                paintCursorIcon={paintCursorIcon}
                paintLayer={paintLayer}
                highlight={highlight}
                showGrid={prefs.showGrid}
                onTexturePointer={onTexturePointer}
                onTextureHover={onHover3d}
                onZoomChange={setZoom3d}
                onViewControls={setPaintControls}
              />
            </div>
            <div className="skin-editor__footer">
              <div className="skin-editor__segmented" role="group" aria-label={t('skins.editor.paintLayer.label')}>
                {(['auto', 'base', 'outer'] as const).map((value) => (
                  <button
                    key={value}
                    type="button"
                    className={paintLayer === value ? 'skin-editor__segment skin-editor__segment--active' : 'skin-editor__segment'}
                    aria-pressed={paintLayer === value}
                    title={`${t('skins.editor.paintLayer.label')}: ${t(`skins.editor.paintLayer.${value}Hint`)}`}
                    onClick={() => setPaintLayer(value)}
                  >
                    {t(`skins.editor.paintLayer.${value}`)}
                  </button>
                ))}
              </div>
              {zoomButtons3d(paintControls, t('skins.viewer.resetZoom'))}
              {readout}
            </div>
          </div>
          <div className="skin-editor__side">
            <div className="skin-editor__panel skin-editor__texture-panel">
              <div className="skin-editor__texture-fit" style={{ aspectRatio: `${W} / ${H}` }}>
                <canvas ref={canvasSideRef} className="skin-editor__texture" />
                {hoverMarker('any')}
              </div>
            </div>
            <div className="skin-editor__panel skin-editor__parts">
              <div className="skin-editor__parts-head">
                <h3>{t('skins.editor.bodyParts.previewTitle')}</h3>
                <button type="button" className="btn btn--ghost btn--sm" disabled={allVisible} onClick={() => setVisibleParts(Object.fromEntries(SKIN_PARTS.map((p) => [p, true])) as Record<SkinPart, boolean>)}>
                  {t('skins.editor.bodyParts.showAll')}
                </button>
              </div>
              {SKIN_PARTS.map((part) => {
                const name = t(`skins.editor.bodyParts.${part}`);
                const shown = visibleParts[part];
                return (
                  <button
                    key={part}
                    type="button"
                    className={shown ? 'skin-editor__part' : 'skin-editor__part skin-editor__part--hidden'}
                    title={t(shown ? 'skins.editor.bodyParts.hidePart' : 'skins.editor.bodyParts.showPart', { part: name })}
                    aria-pressed={shown}
                    onClick={() => setVisibleParts((v) => ({ ...v, [part]: !v[part] }))}
                  >
                    <EyeIcon open={shown} />
                    <span>{name}</span>
                  </button>
                );
              })}
            </div>
          </div>
        </div>
      )}
    </div>
  );
}

function EyeIcon({ open }: { open: boolean }) {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z" />
      <circle cx="12" cy="12" r="3" />
      {open ? null : <path d="M3 3l18 18" />}
    </svg>
  );
}
