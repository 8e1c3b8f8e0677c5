// What the preview draws on the player model besides the skin (pixel grid, brush highlight) and
// how a pointer position becomes a texture point.
import {
  BufferAttribute,
  BufferGeometry,
  DoubleSide,
  Group,
  LineBasicMaterial,
  LineLoop,
  LineSegments,
  Mesh,
  MeshBasicMaterial,
  Raycaster,
  Vector2,
  Vector3,
  type Camera,
  type Intersection,
  type Object3D,
} from 'three';
import type { PlayerObject } from 'skinview3d';

import type { ModelType, Rect, SkinPart, SkinRegion } from '../editor/core';

export type HitLayer = 'inner' | 'outer';
export type PaintLayer = 'auto' | 'base' | 'outer';

export interface TexturePoint {
  u: number;
  v: number;
}

export interface Highlight {
  region: SkinRegion;
  rect: Rect;
  textureWidth: number;
  textureHeight: number;
}

const GRID_OFFSET = 0.018;
const HIGHLIGHT_OFFSET = 0.04;
const noRaycast = () => undefined;

function disposeTree(root: Object3D): void {
  root.traverse((object) => {
    const item = object as Object3D & { geometry?: BufferGeometry; material?: { dispose(): void } | Array<{ dispose(): void }> };
    item.geometry?.dispose();
    if (Array.isArray(item.material)) item.material.forEach((m) => m.dispose());
    else item.material?.dispose();
  });
}

export function removeObject(object: Object3D | null): void {
  if (!object) return;
  object.parent?.remove(object);
  disposeTree(object);
}

// ---- pixel grid ----

interface GridBox {
  part: SkinPart;
  w: number;
  h: number;
  d: number;
  x: number;
  y: number;
}

function gridBoxes(modelType: ModelType): GridBox[] {
  const slim = modelType === 'slim';
  const arm = slim ? 3 : 4;
  const s = slim ? 0.5 : 1;
  return [
    { part: 'head', w: 8, h: 8, d: 8, x: 0, y: 4 },
    { part: 'body', w: 8, h: 12, d: 4, x: 0, y: 0 },
    { part: 'rightArm', w: arm, h: 12, d: 4, x: -s, y: -4 },
    { part: 'leftArm', w: arm, h: 12, d: 4, x: s, y: -4 },
    { part: 'rightLeg', w: 4, h: 12, d: 4, x: 0, y: -6 },
    { part: 'leftLeg', w: 4, h: 12, d: 4, x: 0, y: -6 },
  ];
}

// Line segments across one face at every whole coordinate, both ways, just outside the surface.
function faceLines(out: number[], axis: 0 | 1 | 2, at: number, min: [number, number, number], max: [number, number, number]): void {
  const [a, b] = ([0, 1, 2] as const).filter((i) => i !== axis) as [number, number];
  const point = (ua: number, ub: number) => {
    const p = [0, 0, 0];
    p[axis] = at;
    p[a] = ua;
    p[b] = ub;
    out.push(p[0], p[1], p[2]);
  };
  for (let i = Math.ceil(min[a]); i <= Math.floor(max[a]); i++) {
    point(i, min[b]);
    point(i, max[b]);
  }
  for (let j = Math.ceil(min[b]); j <= Math.floor(max[b]); j++) {
    point(min[a], j);
    point(max[a], j);
  }
}

export function createGrid(player: PlayerObject, modelType: ModelType): Group {
  const group = new Group();
  group.name = 'pixel-grid';
  const material = new LineBasicMaterial({ color: 0x111111, transparent: true, opacity: 0.48, depthWrite: false });
  for (const box of gridBoxes(modelType)) {
    const min: [number, number, number] = [box.x - box.w / 2, box.y - box.h / 2, -box.d / 2];
    const max: [number, number, number] = [box.x + box.w / 2, box.y + box.h / 2, box.d / 2];
    const positions: number[] = [];
    for (const axis of [0, 1, 2] as const) {
      faceLines(positions, axis, min[axis] - GRID_OFFSET, min, max);
      faceLines(positions, axis, max[axis] + GRID_OFFSET, min, max);
    }
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(new Float32Array(positions), 3));
    const lines = new LineSegments(geometry, material.clone());
    lines.renderOrder = 4;
    lines.raycast = noRaycast;
    lines.userData.part = box.part;
    // Each part's lines live in its group and follow its animation.
    const holder = new Group();
    holder.raycast = noRaycast;
    holder.add(lines);
    player.skin[box.part].add(holder);
    group.userData[box.part] = holder;
  }
  material.dispose();
  return group;
}

export function removeGrid(grid: Group | null): void {
  if (!grid) return;
  for (const holder of Object.values(grid.userData) as Object3D[]) removeObject(holder);
}

// ---- highlight ----

// The texture-to-surface map of the quad of `mesh` whose texture rectangle holds (u, v).
function quadMapping(mesh: Mesh, u: number, v: number) {
  const geometry = mesh.geometry as BufferGeometry;
  const pos = geometry.getAttribute('position');
  const uv = geometry.getAttribute('uv');
  const normal = geometry.getAttribute('normal');
  if (!pos || !uv) return null;
  const eps = 1e-6;
  for (let q = 0; q + 3 < pos.count; q += 4) {
    let minU = Infinity;
    let maxU = -Infinity;
    let minV = Infinity;
    let maxV = -Infinity;
    for (let k = 0; k < 4; k++) {
      minU = Math.min(minU, uv.getX(q + k));
      maxU = Math.max(maxU, uv.getX(q + k));
      minV = Math.min(minV, uv.getY(q + k));
      maxV = Math.max(maxV, uv.getY(q + k));
    }
    if (u < minU - eps || u > maxU + eps || v < minV - eps || v > maxV + eps) continue;
    const t0 = new Vector2(uv.getX(q), uv.getY(q));
    const t1 = new Vector2(uv.getX(q + 1), uv.getY(q + 1)).sub(t0);
    const t2 = new Vector2(uv.getX(q + 2), uv.getY(q + 2)).sub(t0);
    const det = t1.x * t2.y - t2.x * t1.y;
    if (Math.abs(det) < 1e-12) continue;
    const p0 = new Vector3().fromBufferAttribute(pos, q);
    const p1 = new Vector3().fromBufferAttribute(pos, q + 1).sub(p0);
    const p2 = new Vector3().fromBufferAttribute(pos, q + 2).sub(p0);
    const n = normal ? new Vector3().fromBufferAttribute(normal, q).normalize() : new Vector3().crossVectors(p1, p2).normalize();
    // Outwards: away from the box's centre.
    const centre = p0.clone().addScaledVector(p1, 0.5).addScaledVector(p2, 0.5);
    if (n.dot(centre) < 0) n.negate();
    const s = mesh.scale;
    const push = HIGHLIGHT_OFFSET / Math.max(Math.abs(n.x) * s.x + Math.abs(n.y) * s.y + Math.abs(n.z) * s.z, 0.000001);
    return (tu: number, tv: number) => {
      const du = tu - t0.x;
      const dv = tv - t0.y;
      const a = (du * t2.y - t2.x * dv) / det;
      const b = (t1.x * dv - du * t1.y) / det;
      return p0.clone().addScaledVector(p1, a).addScaledVector(p2, b).addScaledVector(n, push);
    };
  }
  return null;
}

function rectCorners(mesh: Mesh, rect: Rect, width: number, height: number): Vector3[] | null {
  const cu = (rect.x + rect.width / 2) / width;
  const cv = 1 - (rect.y + rect.height / 2) / height;
  const map = quadMapping(mesh, cu, cv);
  if (!map) return null;
  const corners: Array<[number, number]> = [
    [rect.x, rect.y],
    [rect.x + rect.width, rect.y],
    [rect.x + rect.width, rect.y + rect.height],
    [rect.x, rect.y + rect.height],
  ];
  return corners.map(([x, y]) => map(x / width, 1 - y / height));
}

function outline(corners: Vector3[], color: number, opacity: number): LineLoop {
  const geometry = new BufferGeometry().setFromPoints(corners);
  const line = new LineLoop(geometry, new LineBasicMaterial({ color, transparent: true, opacity, depthWrite: false }));
  line.renderOrder = 6;
  line.raycast = noRaycast;
  return line;
}

export function createHighlight(player: PlayerObject, highlight: Highlight): Group | null {
  const part = player.skin[highlight.region.part];
  const mesh = (highlight.region.layer === 'outer' ? part.outerLayer : part.innerLayer) as Mesh;
  const region = rectCorners(mesh, highlight.region.rect, highlight.textureWidth, highlight.textureHeight);
  const brush = rectCorners(mesh, highlight.rect, highlight.textureWidth, highlight.textureHeight);
  if (!region || !brush) return null;
  const group = new Group();
  group.name = 'highlight';
  group.raycast = noRaycast;
  group.add(outline(region, 0xffffff, 0.55));
  const fillGeometry = new BufferGeometry().setFromPoints([brush[0], brush[1], brush[2], brush[0], brush[2], brush[3]]);
  const fill = new Mesh(fillGeometry, new MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0.35, side: DoubleSide, depthWrite: false }));
  fill.renderOrder = 5;
  fill.raycast = noRaycast;
  group.add(fill);
  group.add(outline(brush, 0x000000, 0.9));
  mesh.add(group);
  return group;
}

// ---- texture point under the pointer ----

function visibleChain(object: Object3D | null): boolean {
  for (let o = object; o; o = o.parent) if (!o.visible) return false;
  return true;
}

function layerOf(object: Object3D | null): HitLayer | null {
  for (let o = object; o; o = o.parent) if (o.name === 'inner' || o.name === 'outer') return o.name;
  return null;
}

export interface SkinPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

const clamp01 = (value: number) => Math.max(0, Math.min(1, value));

export function transparentAt(pixels: SkinPixels | null, point: TexturePoint): boolean {
  if (!pixels || pixels.width === 0 || pixels.height === 0) return false;
  const x = Math.max(0, Math.min(pixels.width - 1, Math.floor(point.u * pixels.width)));
  const y = Math.max(0, Math.min(pixels.height - 1, Math.floor((1 - point.v) * pixels.height)));
  return pixels.data[(y * pixels.width + x) * 4 + 3] === 0;
}

export interface PickResult {
  point: TexturePoint;
  layer: HitLayer;
}

// The nearest usable hit: on the wanted layer, or (no wanted layer) skipping clear outer pixels.
export function pickTexturePoint(
  ndc: { x: number; y: number },
  camera: Camera,
  root: Object3D,
  wanted: HitLayer | null,
  pixels: SkinPixels | null,
): PickResult | null {
  const raycaster = new Raycaster();
  raycaster.setFromCamera(new Vector2(ndc.x, ndc.y), camera);
  const hits: Intersection[] = raycaster.intersectObject(root, true);
  for (const hit of hits) {
    if (!hit.uv || !visibleChain(hit.object)) continue;
    const layer = layerOf(hit.object);
    if (!layer) continue;
    const point = { u: clamp01(hit.uv.x), v: clamp01(hit.uv.y) };
    if (wanted) {
      if (layer !== wanted) continue;
    } else if (layer === 'outer' && transparentAt(pixels, point)) {
      continue;
    }
    return { point, layer };
  }
  return null;
}

export const wantedLayer = (locked: HitLayer | null, paintLayer: PaintLayer): HitLayer | null =>
  locked ?? (paintLayer === 'base' ? 'inner' : paintLayer === 'outer' ? 'outer' : null);
