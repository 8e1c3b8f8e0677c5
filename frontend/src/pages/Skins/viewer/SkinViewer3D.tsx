// The 3D skin preview: a player model with the skin, an orbit camera with limits and a zoom
// report, the pixel grid and brush highlight on the model, and painting by texture point.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { IdleAnimation, RunningAnimation, SkinViewer, WalkingAnimation, WaveAnimation, type PlayerAnimation } from 'skinview3d';
import type { Group } from 'three';

import { Icon } from '../../../components/Icon';
import { SKIN_PARTS, type ModelType, type SkinPart } from '../editor/core';
import { DEFAULT_ZOOM, effectiveZoom, limitPan, zoomIn, zoomOut, cameraDistance } from './cameraMath';
import {
  createGrid,
  createHighlight,
  pickTexturePoint,
  removeGrid,
  removeObject,
  wantedLayer,
  type Highlight,
  type HitLayer,
  type PaintLayer,
  type SkinPixels,
  type TexturePoint,
} from './scene';

export type SkinAnimation = 'idle' | 'walk' | 'run' | 'wave';
export type TexturePhase = 'down' | 'move' | 'up';

export interface ViewControls {
  zoomIn(): void;
  zoomOut(): void;
  reset(): void;
}

export interface CursorIcon {
  image: string;
  size: number;
  hotspotX: number;
  hotspotY: number;
}

export interface SkinViewer3DProps {
  skinUrl?: string | null;
  width?: number;
  height?: number;
  animation?: SkinAnimation | string | null;
  modelType?: ModelType | string;
  background?: string;
  visibleBodyParts?: Partial<Record<SkinPart, boolean>>;
  enableRotate?: boolean;
  enableZoom?: boolean;
  enablePaint?: boolean;
  paintCursor?: string;
  paintCursorIcon?: CursorIcon | null;
  showGrid?: boolean;
  paintLayer?: PaintLayer;
  highlight?: Highlight | null;
  onTexturePointer?: (point: TexturePoint | null, phase: TexturePhase) => void;
  onTextureHover?: (point: TexturePoint | null) => void;
  onLoad?: () => void;
  onError?: (error: unknown) => void;
  onZoomChange?: (zoom: number) => void;
  onReset?: (reset: (() => void) | null) => void;
  onViewControls?: (controls: ViewControls | null) => void;
  className?: string;
}

type ViewerState = 'ready' | 'none' | 'failed' | 'unavailable';

export function webglAvailable(): boolean {
  try {
    const canvas = document.createElement('canvas');
    return Boolean(canvas.getContext('webgl') ?? canvas.getContext('experimental-webgl'));
  } catch {
    return false;
  }
}

function animationFor(name: unknown): PlayerAnimation | null {
  switch (name) {
    case 'idle':
      return new IdleAnimation();
    case 'walk':
      return new WalkingAnimation();
    case 'run':
      return new RunningAnimation();
    case 'wave':
      return new WaveAnimation();
    default:
      return null;
  }
}

function readSkinPixels(viewer: SkinViewer): SkinPixels | null {
  const canvas = viewer.skinCanvas;
  if (!canvas.width || !canvas.height) return null;
  try {
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) return null;
    return { width: canvas.width, height: canvas.height, data: ctx.getImageData(0, 0, canvas.width, canvas.height).data };
  } catch {
    return null;
  }
}

const viewerModel = (modelType: unknown) => (modelType === 'slim' ? 'slim' : 'default');

export function SkinViewer3D(props: SkinViewer3DProps) {
  const { t } = useTranslation();
  const {
    skinUrl = null,
    width,
    height,
    animation = 'idle',
    modelType = 'classic',
    background = 'transparent',
    visibleBodyParts,
    enableRotate = true,
    enableZoom = true,
    enablePaint = false,
    paintCursor = 'crosshair',
    paintCursorIcon = null,
    showGrid = false,
    paintLayer = 'auto',
    highlight = null,
    className,
  } = props;
  const containerRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const iconRef = useRef<HTMLImageElement>(null);
  const viewerRef = useRef<SkinViewer | null>(null);
  const gridRef = useRef<Group | null>(null);
  const highlightRef = useRef<Group | null>(null);
  const pixelsRef = useRef<SkinPixels | null>(null);
  const bufferRef = useRef<{ width: number; height: number }>({
    width: Math.round(300 * (window.devicePixelRatio || 1)),
    height: Math.round(400 * (window.devicePixelRatio || 1)),
  });
  const loadRef = useRef(0);
  const [state, setState] = useState<ViewerState>(skinUrl ? 'ready' : 'none');
  const [started, setStarted] = useState(0);
  // The latest props for listeners registered once per start.
  const latest = useRef(props);
  latest.current = props;
  const options = useRef({ skinUrl, modelType, showGrid, highlight, paintLayer, paintCursor, paintCursorIcon, enableRotate });
  options.current = { skinUrl, modelType, showGrid, highlight, paintLayer, paintCursor, paintCursorIcon, enableRotate };

  const reportZoom = () => {
    const viewer = viewerRef.current;
    if (!viewer) return;
    const distance = viewer.camera.position.distanceTo(viewer.controls.target);
    latest.current.onZoomChange?.(effectiveZoom(distance, viewer.fov, viewer.zoom));
  };

  const drawGrid = () => {
    const viewer = viewerRef.current;
    removeGrid(gridRef.current);
    gridRef.current = null;
    if (viewer && options.current.showGrid) gridRef.current = createGrid(viewer.playerObject, viewerModel(options.current.modelType) === 'slim' ? 'slim' : 'classic');
  };

  const drawHighlight = () => {
    const viewer = viewerRef.current;
    removeObject(highlightRef.current);
    highlightRef.current = null;
    const wanted = options.current.highlight;
    if (viewer && wanted) highlightRef.current = createHighlight(viewer.playerObject, wanted);
  };

  const loadSkin = async () => {
    const viewer = viewerRef.current;
    const url = options.current.skinUrl;
    const ticket = ++loadRef.current;
    if (!viewer) return;
    if (!url) {
      viewer.loadSkin(null);
      pixelsRef.current = null;
      setState('none');
      return;
    }
    try {
      await viewer.loadSkin(url, { model: viewerModel(options.current.modelType) });
      if (ticket !== loadRef.current || viewer !== viewerRef.current) return;
      pixelsRef.current = readSkinPixels(viewer);
      setState('ready');
      drawGrid();
      drawHighlight();
      latest.current.onLoad?.();
    } catch (error) {
      if (ticket !== loadRef.current || viewer !== viewerRef.current) return;
      setState('failed');
      latest.current.onError?.(error);
    }
  };

  // Start: (again) whenever the camera abilities or painting change.
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    const container = containerRef.current;
    if (!canvas || !container) return;
    if (!webglAvailable()) {
      setState('unavailable');
      latest.current.onError?.(new Error('WebGL is not available in this browser'));
      return;
    }
    let viewer: SkinViewer;
    try {
      const dpr = window.devicePixelRatio || 1;
      const buffer = bufferRef.current;
      viewer = new SkinViewer({ canvas, width: buffer.width, height: buffer.height, pixelRatio: 1, zoom: DEFAULT_ZOOM });
      canvas.style.width = `${buffer.width / dpr}px`;
      canvas.style.height = `${buffer.height / dpr}px`;
    } catch (error) {
      setState('unavailable');
      latest.current.onError?.(error instanceof Error ? error : new Error('Failed to initialize skin viewer'));
      return;
    }
    viewerRef.current = viewer;
    const controls = viewer.controls;
    controls.enableRotate = enableRotate;
    controls.enableZoom = enableZoom;
    controls.enablePan = enablePaint;
    controls.zoomToCursor = enablePaint;
    controls.mouseButtons = { LEFT: 0, MIDDLE: 1, RIGHT: 2 } as typeof controls.mouseButtons;

    const onChange = () => {
      const moved = limitPan(controls.target, viewer.camera.position);
      if (moved) {
        controls.target.set(moved.target.x, moved.target.y, moved.target.z);
        viewer.camera.position.set(moved.camera.x, moved.camera.y, moved.camera.z);
        viewer.camera.lookAt(controls.target);
      }
      reportZoom();
    };
    controls.addEventListener('change', onChange);

    const setZoom = (zoom: number) => {
      const direction = viewer.camera.position.clone().sub(controls.target);
      if (direction.lengthSq() === 0) direction.set(0, 0, 1);
      direction.setLength(cameraDistance(zoom, viewer.fov));
      viewer.camera.position.copy(controls.target).add(direction);
      controls.update();
      latest.current.onZoomChange?.(zoom);
    };
    const currentZoom = () => effectiveZoom(viewer.camera.position.distanceTo(controls.target), viewer.fov, viewer.zoom);
    const reset = () => {
      controls.target.set(0, 0, 0);
      viewer.zoom = DEFAULT_ZOOM;
      viewer.resetCameraPose();
      controls.update();
      latest.current.onZoomChange?.(DEFAULT_ZOOM);
    };
    const viewControls: ViewControls = {
      zoomIn: () => setZoom(zoomIn(currentZoom())),
      zoomOut: () => setZoom(zoomOut(currentZoom())),
      reset,
    };
    latest.current.onReset?.(reset);
    latest.current.onViewControls?.(viewControls);

    // Rendering stops while the preview is out of sight.
    const visibility = new IntersectionObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (entry) viewer.renderPaused = !entry.isIntersecting;
    });
    visibility.observe(container);

    // ---- pointer ----
    let locked: HitLayer | null = null;
    let lastLayer: HitLayer | null = null;
    let strokePointer: number | null = null;
    let panning = false;
    let lastHoverNone = true;
    let overModel = false;

    const pick = (event: PointerEvent): TexturePoint | null => {
      const rect = canvas.getBoundingClientRect();
      if (rect.width === 0 || rect.height === 0) return null;
      const ndc = { x: ((event.clientX - rect.left) / rect.width) * 2 - 1, y: -((event.clientY - rect.top) / rect.height) * 2 + 1 };
      const hit = pickTexturePoint(ndc, viewer.camera, viewer.playerObject.skin, wantedLayer(locked, options.current.paintLayer), pixelsRef.current);
      if (!hit) return null;
      lastLayer = hit.layer;
      return hit.point;
    };
    const updateCursor = (event?: PointerEvent) => {
      const icon = iconRef.current;
      const { paintCursorIcon: cursorIcon, paintCursor: cursor, enableRotate: rotate } = options.current;
      const showIcon = enablePaint && overModel && !panning && cursorIcon !== null;
      if (icon) {
        icon.style.display = showIcon ? 'block' : 'none';
        if (showIcon && event && cursorIcon) {
          const rect = container.getBoundingClientRect();
          icon.style.transform = `translate(${event.clientX - rect.left - cursorIcon.hotspotX}px, ${event.clientY - rect.top - cursorIcon.hotspotY}px)`;
        }
      }
      container.style.cursor = panning ? 'grabbing' : enablePaint && overModel ? (cursorIcon ? 'none' : cursor) : rotate ? 'grab' : 'default';
    };
    const hover = (point: TexturePoint | null) => {
      // Also kept on the element, where scripted checks read what the pointer is over.
      container.dataset.hoverPoint = point ? `${point.u},${point.v}` : '';
      if (point === null && lastHoverNone) return;
      lastHoverNone = point === null;
      latest.current.onTextureHover?.(point);
    };

    const onPointerDown = (event: PointerEvent) => {
      if (!enablePaint) return;
      if (event.button === 2) {
        panning = true;
        updateCursor(event);
        return;
      }
      if (event.button !== 0) return;
      const point = pick(event);
      // A press beside the model only rotates the camera.
      if (!point) return;
      event.stopPropagation();
      event.preventDefault();
      locked = lastLayer;
      controls.enabled = false;
      strokePointer = event.pointerId;
      try {
        container.setPointerCapture(event.pointerId);
      } catch {
        // The pointer may already be gone.
      }
      latest.current.onTexturePointer?.(point, 'down');
    };
    const onPointerMove = (event: PointerEvent) => {
      if (strokePointer === event.pointerId) {
        const point = pick(event);
        overModel = point !== null;
        updateCursor(event);
        latest.current.onTexturePointer?.(point, 'move');
        if (point) hover(point);
        return;
      }
      if (!enablePaint && !latest.current.onTextureHover) return;
      const point = panning ? null : pick(event);
      overModel = point !== null;
      updateCursor(event);
      hover(point);
    };
    const onPointerUp = (event: PointerEvent) => {
      if (event.button === 2 || panning) {
        panning = false;
        updateCursor(event);
      }
      if (strokePointer !== event.pointerId) return;
      const point = pick(event);
      strokePointer = null;
      locked = null;
      controls.enabled = true;
      try {
        container.releasePointerCapture(event.pointerId);
      } catch {
        // Already released.
      }
      latest.current.onTexturePointer?.(point, 'up');
    };
    const onPointerLeave = () => {
      overModel = false;
      hover(null);
      updateCursor();
    };
    const onContextMenu = (event: Event) => event.preventDefault();
    const onTouch = (event: TouchEvent) => {
      if (enablePaint) event.preventDefault();
    };
    container.addEventListener('pointerdown', onPointerDown, true);
    container.addEventListener('pointermove', onPointerMove);
    container.addEventListener('pointerup', onPointerUp);
    container.addEventListener('pointercancel', onPointerUp);
    container.addEventListener('pointerleave', onPointerLeave);
    container.addEventListener('contextmenu', onContextMenu);
    container.addEventListener('touchstart', onTouch, { passive: false });
    updateCursor();

    setStarted((n) => n + 1);
    void loadSkin();
    reportZoom();

    return () => {
      container.removeEventListener('pointerdown', onPointerDown, true);
      container.removeEventListener('pointermove', onPointerMove);
      container.removeEventListener('pointerup', onPointerUp);
      container.removeEventListener('pointercancel', onPointerUp);
      container.removeEventListener('pointerleave', onPointerLeave);
      container.removeEventListener('contextmenu', onContextMenu);
      container.removeEventListener('touchstart', onTouch);
      visibility.disconnect();
      latest.current.onReset?.(null);
      latest.current.onViewControls?.(null);
      controls.removeEventListener('change', onChange);
      removeGrid(gridRef.current);
      gridRef.current = null;
      removeObject(highlightRef.current);
      highlightRef.current = null;
      loadRef.current++;
      viewer.dispose();
      if (viewerRef.current === viewer) viewerRef.current = null;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enableRotate, enableZoom, enablePaint]);

  // The drawing buffer follows the element's size in device pixels.
  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const apply = (w: number, h: number) => {
      const widthPx = Math.max(1, Math.round(w));
      const heightPx = Math.max(1, Math.round(h));
      const buffer = bufferRef.current;
      if (buffer.width === widthPx && buffer.height === heightPx) return;
      bufferRef.current = { width: widthPx, height: heightPx };
      const viewer = viewerRef.current;
      const canvas = canvasRef.current;
      if (viewer) viewer.setSize(widthPx, heightPx);
      if (canvas) {
        const dpr = window.devicePixelRatio || 1;
        canvas.style.width = `${widthPx / dpr}px`;
        canvas.style.height = `${heightPx / dpr}px`;
      }
    };
    if (width !== undefined && height !== undefined) {
      const dpr = window.devicePixelRatio || 1;
      apply(width * dpr, height * dpr);
      return;
    }
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (!entry) return;
      const device = entry.devicePixelContentBoxSize?.[0];
      if (device) apply(device.inlineSize, device.blockSize);
      else {
        const dpr = window.devicePixelRatio || 1;
        apply(entry.contentRect.width * dpr, entry.contentRect.height * dpr);
      }
    });
    try {
      observer.observe(container, { box: 'device-pixel-content-box' });
    } catch {
      observer.observe(container);
    }
    return () => observer.disconnect();
  }, [width, height, started]);

  useEffect(() => {
    void loadSkin();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [skinUrl, modelType]);

  useEffect(() => {
    drawGrid();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [showGrid, modelType, started]);

  useEffect(() => {
    drawHighlight();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [highlight, started]);

  useEffect(() => {
    const viewer = viewerRef.current;
    if (!viewer) return;
    const opacity = paintLayer === 'base' ? 0.3 : 1;
    // The outer layer's two materials are not public in the viewer's typings.
    const skin = viewer.playerObject.skin as unknown as { layer2Material: { opacity: number }; layer2MaterialBiased: { opacity: number } };
    skin.layer2Material.opacity = opacity;
    skin.layer2MaterialBiased.opacity = opacity;
  }, [paintLayer, started]);

  const partsKey = SKIN_PARTS.map((part) => (visibleBodyParts?.[part] === false ? '0' : '1')).join('');
  useEffect(() => {
    const viewer = viewerRef.current;
    if (!viewer) return;
    SKIN_PARTS.forEach((part, i) => (viewer.playerObject.skin[part].visible = partsKey[i] === '1'));
  }, [partsKey, started]);

  useEffect(() => {
    const viewer = viewerRef.current;
    if (viewer) viewer.animation = animationFor(animation);
  }, [animation, started]);

  useEffect(() => {
    const viewer = viewerRef.current;
    if (viewer) viewer.background = background === 'transparent' ? null : background;
  }, [background, started]);

  const boxStyle: CSSProperties = {
    background: background === 'transparent' ? 'var(--bg-surface)' : background,
  };
  const sizeStyle: CSSProperties = width !== undefined && height !== undefined ? { width, height } : {};

  return (
    <div
      ref={containerRef}
      className={className ? `skin-viewer ${className}` : 'skin-viewer'}
      style={sizeStyle}
      data-state={state}
      data-highlight={highlight ? `${highlight.rect.x},${highlight.rect.y},${highlight.rect.width},${highlight.rect.height}` : ''}
    >
      <canvas ref={canvasRef} className="skin-viewer__canvas" style={{ touchAction: 'none' }} />
      <img ref={iconRef} className="skin-viewer__cursor" alt="" aria-hidden="true" src={paintCursorIcon?.image} width={paintCursorIcon?.size} height={paintCursorIcon?.size} style={{ display: 'none' }} />
      {state === 'unavailable' ? (
        <div className="skin-viewer__message skin-viewer__message--box" style={boxStyle} role="status">
          <strong>{t('skins.viewer.previewUnavailable')}</strong>
          <span>{t('skins.viewer.webglNotSupported')}</span>
        </div>
      ) : null}
      {state === 'none' ? (
        <div className="skin-viewer__message" role="status">
          <span className="skin-viewer__placeholder-icon">
            <Icon name="user" size={48} />
          </span>
          <span>{t('skins.viewer.noActiveSkin')}</span>
        </div>
      ) : null}
      {state === 'failed' ? (
        <div className="skin-viewer__message" role="alert">
          <span>{t('skins.viewer.failedLoad')}</span>
        </div>
      ) : null}
    </div>
  );
}
