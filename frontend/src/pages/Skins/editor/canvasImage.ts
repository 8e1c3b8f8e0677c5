// The browser's part of the editor: images in (through an <img> and a canvas) and PNG out.
import type { Texture } from './core';

function loadImageElement(src: string, failure: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // Read back and re-encoded later, so it must not taint the canvas.
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(failure));
    image.src = src;
  });
}

function canvasOf(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('Texture canvas is not ready');
  return { canvas, ctx };
}

function imageToTexture(image: HTMLImageElement): Texture {
  const width = image.naturalWidth || 64;
  const height = image.naturalHeight || 64;
  const { ctx } = canvasOf(width, height);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(image, 0, 0);
  return { width, height, data: ctx.getImageData(0, 0, width, height).data };
}

export async function loadTexture(src: string): Promise<Texture> {
  return imageToTexture(await loadImageElement(src, 'Failed to load skin'));
}

export async function loadTextureFromBytes(bytes: Uint8Array): Promise<Texture> {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/png' }));
  try {
    return imageToTexture(await loadImageElement(url, 'Failed to load autosaved skin'));
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Draws a texture onto a canvas of its own size.
export function textureCanvas(tex: Texture): HTMLCanvasElement {
  const { canvas, ctx } = canvasOf(tex.width, tex.height);
  ctx.putImageData(new ImageData(new Uint8ClampedArray(tex.data), tex.width, tex.height), 0, 0);
  return canvas;
}

export async function encodeTexturePng(tex: Texture | null): Promise<Uint8Array> {
  if (!tex) throw new Error('Texture canvas is not ready');
  const canvas = textureCanvas(tex);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('Failed to encode PNG');
  return new Uint8Array(await blob.arrayBuffer());
}

export function textureDataUrl(tex: Texture): string {
  return textureCanvas(tex).toDataURL('image/png');
}
