// A marketplace image that falls back to its placeholder when the address is missing or the
// image does not load, so the browser's broken-image frame never shows.
import { useState, type ReactNode } from 'react';

interface ProjectImageProps {
  src: string | null | undefined;
  className: string;
  placeholderClassName: string;
  placeholder: ReactNode;
  lazy?: boolean;
}

// Addresses that failed to load in this page's life: a card drawn again (another page of the list,
// back from a project) shows the placeholder at once instead of asking the host again.
const failedSources = new Set<string>();

export function imageFailed(src: string | null | undefined): boolean {
  return !!src && failedSources.has(src);
}

export function ProjectImage({ src, className, placeholderClassName, placeholder, lazy = false }: ProjectImageProps) {
  // The address that failed here; another address gets its own try.
  const [failed, setFailed] = useState<string | null>(null);
  if (!src || failed === src || failedSources.has(src)) {
    return (
      <div className={placeholderClassName} aria-hidden="true" data-image-fallback="">
        {placeholder}
      </div>
    );
  }
  return (
    <img
      className={className}
      src={src}
      alt=""
      loading={lazy ? 'lazy' : undefined}
      onError={() => {
        failedSources.add(src);
        setFailed(src);
      }}
    />
  );
}
