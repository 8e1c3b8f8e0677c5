// The sound preview of the Peek Inside window: a bar waveform that is also the seek bar, play and
// pause, time, loop, mute and volume, keys, and a track selector for sound banks.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';

import { PlayerIcon } from './PlayerIcon';
import {
  atEnd,
  barState,
  flatBars,
  formatTime,
  isSoundBank,
  streamUrl,
  trackFraction,
  waveformBars,
  type FsbBankInfo,
} from './soundModel';

export interface SoundPlayerProps {
  src: string;
  filePath: string;
  fileName: string;
  autoPlay?: boolean;
}

type AudioContextClass = typeof AudioContext;

function audioContextClass(): AudioContextClass | null {
  const w = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

export function SoundPlayer({ src, filePath, fileName, autoPlay = false }: SoundPlayerProps) {
  const audioRef = useRef<HTMLAudioElement>(null);
  const trackRef = useRef<HTMLDivElement>(null);
  const [track, setTrack] = useState(0);
  const [bank, setBank] = useState<FsbBankInfo | null>(null);
  const [playing, setPlaying] = useState(false);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState(false);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [volume, setVolume] = useState(1);
  const [muted, setMuted] = useState(false);
  const [loop, setLoop] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [hover, setHover] = useState<number | null>(null);
  const [hoverTime, setHoverTime] = useState(0);
  const [bars, setBars] = useState<number[]>(flatBars);
  const [waveLoading, setWaveLoading] = useState(true);
  // Read by the element's listeners, which are attached once per address.
  const draggingRef = useRef(false);
  draggingRef.current = dragging;
  const loopRef = useRef(loop);
  loopRef.current = loop;

  const url = streamUrl(src, track);

  // A new file: back to its first stream, and ask a sound bank for its streams.
  useEffect(() => {
    setTrack(0);
    setBank(null);
    if (!isSoundBank(src, filePath, fileName)) return;
    let current = true;
    window.api
      .inspectFsb(filePath)
      .then((info: FsbBankInfo | null) => {
        if (current && info) setBank(info);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [src, filePath, fileName]);

  // The waveform: the whole file decoded once more, its first channel cut into buckets.
  useEffect(() => {
    let current = true;
    let context: AudioContext | null = null;
    setWaveLoading(true);
    setBars(flatBars());
    (async () => {
      const response = await fetch(url);
      if (!response.ok) throw new Error('Fetch failed');
      const bytes = await response.arrayBuffer();
      const Context = audioContextClass();
      if (!Context) throw new Error('No audio decoder');
      context = new Context();
      const decoded = await context.decodeAudioData(bytes);
      if (!current) return;
      if (Number.isFinite(decoded.duration) && decoded.duration > 0) setDuration((known) => (known > 0 ? known : decoded.duration));
      setBars(waveformBars(decoded.getChannelData(0)));
    })()
      .catch(() => {
        if (current) setBars(flatBars());
      })
      .finally(() => {
        if (current) setWaveLoading(false);
        context?.close().catch(() => undefined);
      });
    return () => {
      current = false;
    };
  }, [url]);

  // Playback follows the element's own events.
  useEffect(() => {
    const audio = audioRef.current;
    if (!audio) return;
    setCurrentTime(0);
    setPlaying(false);
    setDuration(0);
    setError(false);
    setLoading(true);
    audio.volume = muted ? 0 : volume;
    audio.loop = loop;
    const knownDuration = () => {
      if (Number.isFinite(audio.duration) && audio.duration > 0) setDuration(audio.duration);
    };
    const handlers: Array<[string, () => void]> = [
      ['loadedmetadata', () => {
        knownDuration();
        setLoading(false);
      }],
      ['durationchange', knownDuration],
      ['canplay', () => setLoading(false)],
      ['timeupdate', () => {
        if (!draggingRef.current && !audio.seeking) setCurrentTime(audio.currentTime);
      }],
      ['seeked', () => {
        if (!draggingRef.current) setCurrentTime(audio.currentTime);
      }],
      ['ended', () => {
        if (loopRef.current) return;
        setPlaying(false);
        setCurrentTime(0);
      }],
      ['error', () => {
        setLoading(false);
        setError(true);
        setPlaying(false);
      }],
      ['play', () => setPlaying(true)],
      ['playing', () => {
        setPlaying(true);
        setLoading(false);
      }],
      ['pause', () => setPlaying(false)],
      ['waiting', () => setLoading(true)],
    ];
    for (const [name, handler] of handlers) audio.addEventListener(name, handler);
    audio.src = url;
    audio.load();
    if (autoPlay) audio.play().catch(() => undefined);
    return () => {
      for (const [name, handler] of handlers) audio.removeEventListener(name, handler);
      audio.pause();
    };
    // Volume and loop reach the element through their own effects.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [url, autoPlay]);

  useEffect(() => {
    if (audioRef.current) audioRef.current.volume = muted ? 0 : volume;
  }, [volume, muted]);
  useEffect(() => {
    if (audioRef.current) audioRef.current.loop = loop;
  }, [loop]);

  const effectiveDuration = () => {
    const audio = audioRef.current;
    return audio && Number.isFinite(audio.duration) && audio.duration > 0 ? audio.duration : duration;
  };

  const togglePlay = () => {
    const audio = audioRef.current;
    if (!audio || loading || error) return;
    if (playing) {
      audio.pause();
      return;
    }
    if (atEnd(audio.currentTime, effectiveDuration(), audio.ended)) {
      audio.currentTime = 0;
      setCurrentTime(0);
    }
    audio.play().catch((reason: unknown) => {
      if ((reason as { name?: string })?.name !== 'AbortError') setPlaying(false);
    });
  };

  const seek = (seconds: number) => {
    const audio = audioRef.current;
    if (!audio) return;
    audio.currentTime = seconds;
    setCurrentTime(seconds);
  };

  const fractionOf = (event: PointerEvent<HTMLDivElement>) => {
    const rect = trackRef.current?.getBoundingClientRect();
    return rect ? trackFraction(event.clientX, rect.left, rect.width) : 0;
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (!(duration > 0)) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    setDragging(true);
    seek(fractionOf(event) * duration);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const fraction = fractionOf(event);
    setHover(fraction * 100);
    setHoverTime(fraction * duration);
    if (dragging && duration > 0) seek(fraction * duration);
  };
  const endDrag = () => setDragging(false);
  const onPointerLeave = () => {
    if (!dragging) setHover(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if ((event.target as HTMLElement).tagName === 'SELECT' || (event.target as HTMLElement).tagName === 'INPUT') return;
    const key = event.key;
    let handled = true;
    if (key === ' ' || key === 'Spacebar') togglePlay();
    else if (key === 'ArrowLeft') seek(Math.max(0, (audioRef.current?.currentTime ?? 0) - 3));
    else if (key === 'ArrowRight') seek(Math.min(effectiveDuration(), (audioRef.current?.currentTime ?? 0) + 3));
    else if (key === 'm' || key === 'M') setMuted((was) => !was);
    else if (key === 'l' || key === 'L') setLoop((was) => !was);
    else handled = false;
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  const progress = duration > 0 ? (currentTime / duration) * 100 : 0;
  const silent = muted || volume === 0;
  const streams = bank && bank.num_streams > 1 ? bank.streams : null;
  const currentStream = streams?.[track];

  const barClass = (index: number) => {
    const state = barState(index, progress, hover);
    return state === 'idle' ? 'audio-player-compact__bar' : `audio-player-compact__bar audio-player-compact__bar--${state}`;
  };

  return (
    <div className="audio-player-compact" tabIndex={0} role="group" aria-label="Audio player" onKeyDown={onKeyDown}>
      <audio ref={audioRef} preload="metadata" />
      {streams ? (
        <div className="audio-player-compact__streams">
          <span className="audio-player-compact__streams-label" data-testid="track-label">
            {`Track ${track + 1} of ${bank!.num_streams}`}
            {currentStream?.name ? `: ${currentStream.name}` : ''}
          </span>
          <div className="audio-player-compact__streams-nav">
            <button
              type="button"
              className="audio-player-compact__stream-btn"
              title="Previous track"
              aria-label="Previous track"
              disabled={track === 0}
              onClick={() => setTrack(track - 1)}
            >
              <PlayerIcon name="previous" size={12} />
            </button>
            <button
              type="button"
              className="audio-player-compact__stream-btn"
              title="Next track"
              aria-label="Next track"
              disabled={track >= streams.length - 1}
              onClick={() => setTrack(track + 1)}
            >
              <PlayerIcon name="next" size={12} />
            </button>
          </div>
          <select
            className="audio-player-compact__stream-select"
            aria-label="Select audio track"
            value={track}
            onChange={(event) => setTrack(Number(event.target.value))}
          >
            {streams.map((stream, index) => (
              <option key={stream.index} value={index}>
                {stream.name ? `${index + 1}. ${stream.name}` : `Track ${index + 1}`}
              </option>
            ))}
          </select>
        </div>
      ) : null}

      <div
        className={`audio-player-compact__waveform${waveLoading ? ' audio-player-compact__waveform--loading' : ''}`}
        title="Click or drag to scrub"
        data-testid="waveform"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
        onPointerLeave={onPointerLeave}
      >
        <div ref={trackRef} className="audio-player-compact__track">
          <div className="audio-player-compact__bars">
            {bars.map((height, index) => (
              <span key={index} className={barClass(index)} style={{ height: `${height}%` }} />
            ))}
          </div>
          <span className="audio-player-compact__cursor" style={{ left: `${Math.min(100, progress)}%` }} />
          {hover !== null ? (
            <>
              <span className="audio-player-compact__hover-line" style={{ left: `${hover}%` }} />
              <span className="audio-player-compact__tooltip" style={{ left: `${Math.min(94, Math.max(6, hover))}%` }}>
                {formatTime(hoverTime)}
              </span>
            </>
          ) : null}
        </div>
      </div>

      {error ? <div className="audio-player-compact__error">Could not decode audio</div> : null}

      <div className="audio-player-compact__controls">
        <button
          type="button"
          className="audio-player-compact__play-btn"
          title={playing ? 'Pause (Space)' : 'Play (Space)'}
          aria-label={playing ? 'Pause (Space)' : 'Play (Space)'}
          disabled={loading || error}
          onClick={togglePlay}
        >
          {loading && !error ? <span className="audio-player-compact__spinner" /> : <PlayerIcon name={playing ? 'pause' : 'play'} size={16} />}
        </button>
        <span className="audio-player-compact__time" data-testid="sound-time">
          <span className="audio-player-compact__time-curr">{formatTime(currentTime)}</span>
          <span className="audio-player-compact__time-sep"> / </span>
          {formatTime(duration)}
        </span>
        <div className="audio-player-compact__right">
          <button
            type="button"
            className={`audio-player-compact__icon-btn${loop ? ' audio-player-compact__icon-btn--active' : ''}`}
            title={loop ? 'Loop: On' : 'Loop: Off'}
            aria-label="Toggle loop"
            aria-pressed={loop}
            onClick={() => setLoop((was) => !was)}
          >
            <PlayerIcon name="loop" size={14} />
          </button>
          <div className="audio-player-compact__volume">
            <button
              type="button"
              className="audio-player-compact__icon-btn"
              title={silent ? 'Unmute' : 'Mute'}
              aria-label="Toggle mute"
              onClick={() => setMuted((was) => !was)}
            >
              <PlayerIcon name={silent ? 'volumeMuted' : volume < 0.5 ? 'volumeLow' : 'volumeHigh'} size={14} />
            </button>
            <input
              className="audio-player-compact__volume-slider"
              type="range"
              min={0}
              max={1}
              step={0.02}
              value={muted ? 0 : volume}
              title="Volume"
              aria-label="Volume"
              onChange={(event) => {
                const value = Number(event.target.value);
                setVolume(value);
                if (value > 0) setMuted(false);
              }}
            />
          </div>
        </div>
      </div>
    </div>
  );
}
