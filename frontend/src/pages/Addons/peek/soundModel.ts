// The sound player's pure parts: the address of a bank stream, time texts and the waveform bars.

export const BAR_COUNT = 54;
export const FLAT_BAR = 25;

export interface FsbStreamSummary {
  index: number;
  name: string | null;
}
export interface FsbBankInfo {
  num_streams: number;
  format: string;
  streams: FsbStreamSummary[];
}

// Stream 0 is the file's own address; later streams add their index as the "stream" value.
export function streamUrl(src: string, track: number): string {
  if (track <= 0) return src;
  return `${src}${src.includes('?') ? '&' : '?'}stream=${track}`;
}

export function isSoundBank(src: string, filePath: string, fileName: string): boolean {
  if (!filePath) return false;
  return fileName.toLowerCase().endsWith('.fsb') || filePath.toLowerCase().endsWith('.fsb') || src.toLowerCase().includes('.fsb');
}

// "1:05"; anything not finite or below zero reads "0:00".
export function formatTime(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '0:00';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

// Bar heights in percent (12 to 100) from the first channel's samples: each bucket weighs its
// peak and its loudness, and the loudest bucket fills the bar.
export function waveformBars(samples: ArrayLike<number>): number[] {
  const n = samples.length;
  const size = Math.floor(n / BAR_COUNT);
  const values: number[] = [];
  for (let i = 0; i < BAR_COUNT; i++) {
    const start = i * size;
    const end = Math.min(start + size, n);
    let peak = 0;
    let squares = 0;
    for (let j = start; j < end; j++) {
      const v = samples[j];
      const magnitude = Math.abs(v);
      if (magnitude > peak) peak = magnitude;
      squares += v * v;
    }
    const rms = Math.sqrt(squares / Math.max(1, end - start));
    values.push(peak * 0.7 + rms * 0.3);
  }
  const largest = Math.max(0.001, ...values);
  return values.map((value) => Math.min(100, Math.max(12, Math.round((value / largest) * 88 + 12))));
}

export const flatBars = () => new Array<number>(BAR_COUNT).fill(FLAT_BAR);

// The position of a pointer on the bar track, from 0 to 1.
export function trackFraction(clientX: number, left: number, width: number): number {
  if (!(width > 0)) return 0;
  return Math.min(1, Math.max(0, (clientX - left) / width));
}

export type BarState = 'played' | 'hovered' | 'idle';

// Progress and hover are percentages; a bar counts from its centre.
export function barState(index: number, progress: number, hover: number | null): BarState {
  const centre = ((index + 0.5) / BAR_COUNT) * 100;
  if (progress > 0 && centre <= progress) return 'played';
  if (hover !== null && centre <= hover) return 'hovered';
  return 'idle';
}

// Whether pressing play should start over: the sound ended, or sits within 0.05 s of its end.
export function atEnd(currentTime: number, duration: number, ended: boolean): boolean {
  return ended || (duration > 0 && duration - currentTime <= 0.05);
}
