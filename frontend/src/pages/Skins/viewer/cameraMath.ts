// Camera arithmetic of the 3D preview, kept apart from three.js so it can be checked alone.

export const PAN_LIMIT = 8;
export const DEFAULT_ZOOM = 0.9;
export const ZOOM_STEP = 0.15;
export const MIN_ZOOM = 0.4;
export const MAX_ZOOM = 3;

type Vec3 = { x: number; y: number; z: number };

const round = (value: number) => Math.round(value * 1e6) / 1e6;

export const zoomIn = (zoom: number) => Math.min(MAX_ZOOM, round(zoom + ZOOM_STEP));
export const zoomOut = (zoom: number) => Math.max(MIN_ZOOM, round(zoom - ZOOM_STEP));

// The viewer puts the camera at 4.5 + 16.5 / tan(fov/2) / zoom from its target; this reads the
// zoom back from the distance (the viewer's own setting when the camera is closer than 4.5).
export function effectiveZoom(distance: number, fovDegrees: number, zoomSetting: number): number {
  const n = distance - 4.5;
  if (n <= 0) return zoomSetting;
  return 16.5 / Math.tan((fovDegrees * Math.PI) / 360) / n;
}

export const cameraDistance = (zoom: number, fovDegrees: number) => 4.5 + 16.5 / Math.tan((fovDegrees * Math.PI) / 360) / zoom;

// Keeps the camera target within PAN_LIMIT of the model's centre; the camera moves by the same offset.
export function limitPan(target: Vec3, camera: Vec3): { target: Vec3; camera: Vec3 } | null {
  const length = Math.hypot(target.x, target.y, target.z);
  if (length <= PAN_LIMIT) return null;
  const f = PAN_LIMIT / length;
  const next = { x: target.x * f, y: target.y * f, z: target.z * f };
  const dx = next.x - target.x;
  const dy = next.y - target.y;
  const dz = next.z - target.z;
  return { target: next, camera: { x: camera.x + dx, y: camera.y + dy, z: camera.z + dz } };
}
