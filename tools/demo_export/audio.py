"""Synthesised sound clips written as WAV files."""

import math
import struct
import wave


RATE = 22050


def envelope(i, count, attack=0.005):
    t = i / RATE
    rise = min(1.0, t / attack) if attack else 1.0
    return rise * (1.0 - i / count) ** 2


def tone(frequency, seconds, volume=0.5, sweep_to=None):
    count = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(count):
        f = frequency if sweep_to is None else frequency + (sweep_to - frequency) * i / count
        phase += 2 * math.pi * f / RATE
        out.append(volume * envelope(i, count) * math.sin(phase))
    return out


def noise(seconds, volume=0.5, seed=1, smooth=0.5):
    """A low-passed noise burst from a 32-bit xorshift, so every run writes the same bytes."""
    count = int(RATE * seconds)
    out, state, last = [], seed, 0.0
    for i in range(count):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        white = state / 0x7FFFFFFF - 1.0
        last = last * smooth + white * (1.0 - smooth)
        out.append(volume * envelope(i, count, attack=0.001) * last)
    return out


def chord(frequencies, seconds, volume):
    count = int(RATE * seconds)
    return [volume * sum(math.sin(2 * math.pi * f * i / RATE) for f in frequencies) / len(frequencies) for i in range(count)]


def write_wav(path, samples):
    path.parent.mkdir(parents=True, exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
