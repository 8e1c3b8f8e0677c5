// Skin pictures in lists: the head's front face as a thumbnail, or the whole skin image.
import { useState } from 'react';

import { Icon } from '../../components/Icon';
import { localFileUrl } from '../../bridge/transport';

// The front face of the head (and the outer layer over it) magnified to a square.
export function SkinThumbnail({ path, size = 32 }: { path: string; size?: number }) {
  const [dims, setDims] = useState<{ width: number; height: number } | null>(null);
  const [failed, setFailed] = useState(false);
  if (failed) {
    return (
      <span className="skin-thumb skin-thumb--missing" style={{ width: size, height: size }}>
        <Icon name="user" size={Math.round(size * 0.7)} />
      </span>
    );
  }
  const W = dims?.width ?? 64;
  const H = dims?.height ?? 64;
  const face = W / 8;
  const scale = size / face;
  const src = localFileUrl('skin', path);
  const layer = (dx: number) => ({
    width: W * scale,
    height: H * scale,
    left: -(face + dx) * scale,
    top: -face * scale,
  });
  return (
    <span className="skin-thumb" style={{ width: size, height: size }}>
      <img
        src={src}
        alt=""
        draggable={false}
        style={layer(0)}
        onLoad={(event) => setDims({ width: event.currentTarget.naturalWidth || 64, height: event.currentTarget.naturalHeight || 64 })}
        onError={() => setFailed(true)}
      />
      {dims && dims.height >= dims.width ? <img src={src} alt="" draggable={false} style={layer((4 * W) / 8)} /> : null}
    </span>
  );
}

export function SkinImage({ path, className }: { path: string; className?: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) {
    return (
      <span className={className ? `skin-image skin-image--missing ${className}` : 'skin-image skin-image--missing'}>
        <Icon name="user" size={20} />
      </span>
    );
  }
  return <img className={className ? `skin-image ${className}` : 'skin-image'} src={localFileUrl('skin', path)} alt="" draggable={false} onError={() => setFailed(true)} />;
}
